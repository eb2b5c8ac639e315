// The sequencer: plays `melo` from the timer interrupt, and the sound outputs it drives.
//
// Shared with the tick handler, which runs under the machine lock: the main loop writes
// ZZZ, ZZaehler and Zaehler only while the handler is not installed, and switches
// midid/pcpieps (and stores a new Freq) between pc::disable() and pc::enable().
#pragma once
#include <cstdint>

#include "melkonv/core/zustand.h"
#include "pc/hw/ports.h"

extern uint32_t ZZZ;        // index in melo of the next entry to take (melo may outgrow 16 bits)
extern uint16_t ZZaehler;   // ticks left until the next entry is taken
extern uint16_t Zaehler;    // ticks left until the system's timer handler is called next
extern int16_t midid;       // MIDI output selected
extern int16_t pcpieps;     // PC speaker output selected
extern int16_t MidiTon;     // hoehe of the note last started on MIDI
extern int16_t Klaviatura;  // mark sounding keys on the on-screen keyboard
extern int16_t KlavX, KlavY;
extern int16_t KlavWert;    // MIDI note of the key currently marked

// Speeds the timer up to Freq Hz and puts `Rout` (NeuerTimer) on INT 8; the handler it
// replaces is kept in vector 67h.
void StelleTimerEin(pc::InterruptHandler Rout);
// Gives the timer and INT 8 back to the system, stops the MIDI notes (the note still
// sounding there when the speaker has been selected since) and the speaker.
void KorrigiereTimer();
// The tick handler.
void NeuerTimer();
// Selects MIDI (1) or the speaker (0): both flags in one step, so that the tick handler
// never sees both cleared; leaving MIDI stops the note sounding there.
void WaehleAusgabe(int16_t midi);

// The MPU-401. Every wait for the interface is bounded; when one expires the byte is
// dropped, output switches to the speaker and the call returns 0.
int MidiData(uint8_t dataout);
int MidiCmd(uint8_t command);
// Note-on for note a with velocity b on MIDI channels 1 and 3 (b = 0 stops the note);
// only notes 36 to 96 are sent. 0 when the interface failed.
int ton(int8_t a, int8_t b);
