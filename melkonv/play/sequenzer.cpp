// The playback clock: the interval timer at Freq Hz and the tick handler that walks melo.
#include "melkonv/play/sequenzer.h"

#include <algorithm>
#include <cstdlib>

#include "melkonv/play/klaviatur.h"
#include "pc/hw/pic.h"
#include "pc/hw/pit.h"
#include "pc/hw/speaker.h"

uint32_t ZZZ = 0;
uint16_t ZZaehler = 1;
uint16_t Zaehler = 1;
int16_t midid = 0;
int16_t pcpieps = 1;
int16_t MidiTon = 0;
int16_t Klaviatura = 1;
int16_t KlavX = 30, KlavY = 200;
int16_t KlavWert = 0;

namespace {

// Where the system's own timer handler is kept while NeuerTimer holds vector 8.
constexpr int SYSTEM_TIMER_VECTOR = 0x67;

// However the program ends, the timer goes back to the system and the sound stops.
void timer_zurueck_bei_ende() {
    if (pc::getvect(pc::TIMER_VECTOR) == NeuerTimer) KorrigiereTimer();
}

// Entries of length 0 come from songs whose smallest note value is not one the compiler
// knows; they are held one tick rather than letting the counter wrap.
uint16_t ticks_of(int16_t lang) { return static_cast<uint16_t>(std::max<int16_t>(lang, 1)); }

// Whether the note MidiTon was started on the synthesizer and not yet stopped. A note
// started there is stopped there even after the output has changed to the speaker.
bool midi_klingt = false;

// Stops the note last started on MIDI; while MIDI is selected the stop goes out even when
// nothing sounds. It is tried once: a failing interface is not asked again.
void midi_ton_aus() {
    if (!midid && !midi_klingt) return;
    midi_klingt = false;
    ton(static_cast<int8_t>(MidiTon + 59), 0);
}

}  // namespace

void StelleTimerEin(pc::InterruptHandler Rout) {
    pc::disable();
    uint32_t IZaehler = pc::PIT_HZ / Freq;
    pc::outportb(pc::PIT_MODE, pc::PIT_COUNTER0_SQUARE_WAVE);
    // Below 18.2 Hz (tempos 40 to 47) the count needs more than 16 bits.
    if (IZaehler > 0xFFFF) pc::outportb(pc::PIT_COUNT_EXTENSION, static_cast<uint8_t>(IZaehler >> 16));
    pc::outportb(pc::PIT_COUNTER0, static_cast<uint8_t>(IZaehler & 0xFF));
    pc::outportb(pc::PIT_COUNTER0, static_cast<uint8_t>((IZaehler >> 8) & 0xFF));
    pc::setvect(SYSTEM_TIMER_VECTOR, pc::getvect(pc::TIMER_VECTOR));
    pc::setvect(pc::TIMER_VECTOR, Rout);
    pc::enable();
    static bool exit_registered = false;
    if (!exit_registered) {
        exit_registered = true;
        std::atexit(timer_zurueck_bei_ende);
    }
}

void KorrigiereTimer() {
    pc::disable();
    pc::outportb(pc::PIT_MODE, pc::PIT_COUNTER0_SQUARE_WAVE);
    pc::outportb(pc::PIT_COUNTER0, 0);
    pc::outportb(pc::PIT_COUNTER0, 0);
    pc::setvect(pc::TIMER_VECTOR, pc::getvect(SYSTEM_TIMER_VECTOR));
    pc::enable();
    // A failing interface switches output to the speaker; the sweep stops there.
    if (midid) midi_klingt = false;
    else midi_ton_aus();
    for (int note = 30; note <= 99 && midid; note++) ton(static_cast<int8_t>(note), 0);
    pc::nosound();
}

void WaehleAusgabe(int16_t midi) {
    pc::disable();
    midid = midi;
    pcpieps = !midi;
    if (!midi) midi_ton_aus();
    pc::enable();
}

void NeuerTimer() {
    if (--ZZaehler == 0) {
        if (Klaviatura) klavtaste(KlavX, KlavY, KlavWert, 0);
        pc::nosound();
        const EsACnoten& eintrag = melo[ZZZ];
        switch (eintrag.hoehe) {
        case HOEHE_ENDE:
            ZZZ = 0;
            ZZaehler = 1;
            midi_ton_aus();
            KorrigiereTimer();
            break;
        case HOEHE_PAUSE:
            ZZaehler = ticks_of(eintrag.lang);
            ZZZ++;
            midi_ton_aus();
            pc::nosound();
            break;
        case HOEHE_STUMM:
            ZZZ++;
            ZZaehler = 1;
            break;
        default:
            if (Klaviatura) {
                KlavWert = static_cast<int16_t>(eintrag.hoehe + 59);
                klavtaste(KlavX, KlavY, KlavWert, 1);
            }
            if (pcpieps) {
                midi_ton_aus();
                pc::nosound();
                ZZaehler = ticks_of(eintrag.lang);
                ZZZ++;
                pc::sound(static_cast<unsigned>(eintrag.freq));
            } else if (midid) {
                midi_ton_aus();
                ZZaehler = ticks_of(eintrag.lang);
                MidiTon = eintrag.hoehe;
                ZZZ++;
                midi_klingt = ton(static_cast<int8_t>(eintrag.hoehe + 59), 127) != 0;
            }
        }
    }
    if (--Zaehler == 0) {
        pc::geninterrupt(SYSTEM_TIMER_VECTOR);
        // Freq / 18 is 0 below tempo 45; the system's handler then runs on every tick.
        Zaehler = static_cast<uint16_t>(std::max(Freq / 18, 1));
    } else {
        pc::outportb(pc::PIC_COMMAND, pc::PIC_EOI);
    }
}
