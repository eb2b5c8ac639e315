// The Standard MIDI File writer: one track of notes with title, meter and tempo.
#include "melkonv/core/smf.h"

#include <cstring>
#include <initializer_list>
#include <vector>

#include "melkonv/core/display.h"
#include "melkonv/core/files.h"
#include "melkonv/core/zustand.h"

const char midi_hinweis[] = "Melodiar-Konverter (frei) 2024";
static_assert(sizeof midi_hinweis - 1 == 30, "the notice event carries exactly 30 characters");

namespace {

const char WARNUNG_ANFANG[] = "ACHTUNG!!!\nVon den Taktarten\n";
const char WARNUNG_MITTE[] = "\nwurde nur ";
const char WARNUNG_ENDE[] = " \x81" "bernommen";
const char WARNUNG_TAKTFREI[] = "ACHTUNG!!!\nMelodie ist Taktfrei und wurde\nf\x81r Midi in 4/4 geschrieben!";

// The file's bytes, built in one buffer that every song reuses: its room for the longest
// song stays, so a song costs no allocation.
std::vector<uint8_t> datei;

// Appends to the buffer, which was made large enough beforehand.
struct Bytes {
    uint8_t* p;

    void byte(unsigned b) { *p++ = static_cast<uint8_t>(b); }
    void bytes(std::initializer_list<unsigned> b) {
        for (unsigned x : b) byte(x);
    }
    void text(const char* t, size_t n) {
        std::memcpy(p, t, n);
        p += n;
    }
    // Variable-length quantity: seven bits a byte, most significant group first.
    void delta(uint32_t wert) {
        uint8_t gruppen[5];
        int n = 0;
        do {
            gruppen[n++] = static_cast<uint8_t>(wert & 0x7F);
            wert >>= 7;
        } while (wert);
        while (n > 1) byte(gruppen[--n] | 0x80);
        byte(gruppen[0]);
    }
    // A chunk's length field, 4 bytes at `feld`, for the bytes from behind it to here.
    void laenge_eintragen(uint8_t* feld) const {
        const uint32_t n = static_cast<uint32_t>(p - feld - 4);
        for (int i = 0; i < 4; ++i) feld[i] = static_cast<uint8_t>(n >> (24 - 8 * i));
    }
};

// The most a note adds to the track: two delta times and two events.
constexpr size_t NOTE_HOECHSTENS = 2 * (5 + 3);
// The header chunk and the track chunk's head with its meta events, the end marks and the
// end-of-file byte, besides the title.
constexpr size_t RAHMEN_HOECHSTENS = 14 + 8 + 4 + sizeof midi_hinweis + 4 + 8 + 7 + 4 + 8 + 4 + 1;

int takt_exponent(int16_t nenner) {
    switch (nenner) {
        case 1: return 0;
        case 2: return 1;
        case 4: return 2;
        case 8: return 3;
        case 16: return 4;
        default: return -1;
    }
}

}  // namespace

bool midi_taktwarnung(char* text, size_t groesse, int16_t& x, int16_t& y) {
    x = y = 120;
    if (tz3 != 0)
        std::snprintf(text, groesse, "%s%d/%d, %d/%d und %d/%d %s %d/%d %s", WARNUNG_ANFANG, taktzae, taktnen,
                      tz2, tn2, tz3, tn3, WARNUNG_MITTE, taktzae, taktnen, WARNUNG_ENDE);
    else if (tz2 != 0)
        std::snprintf(text, groesse, "%s %d/%d und %d/%d %s %d/%d %s", WARNUNG_ANFANG, taktzae, taktnen, tz2, tn2,
                      WARNUNG_MITTE, taktzae, taktnen, WARNUNG_ENDE);
    else if (taktfrei) {
        x = y = 100;
        std::snprintf(text, groesse, "%s", WARNUNG_TAKTFREI);
    } else
        return false;
    return true;
}

int midischreibe(FILE* out, const uint8_t* dat, int num) {
    const size_t n = static_cast<size_t>(num + 1);
    return std::fwrite(dat, 1, n, out) == n ? 0 : -1;
}

int16_t midiconv() {
    ausgabename(signatur, sizeof signatur, ".MID");
    anzeige_fortschritt(signatur);

    if (char* e = std::strchr(cut, '\n')) *e = '\0';
    const size_t titel = std::strlen(cut);
    size_t noten = 0;
    while (melo[noten].hoehe != HOEHE_ENDE) ++noten;
    datei.resize(RAHMEN_HOECHSTENS + titel + noten * NOTE_HOECHSTENS);
    Bytes d{datei.data()};

    d.text("MThd", 4);
    d.bytes({0, 0, 0, 6, 0, 1, 0, 2, 0, 24});
    d.text("MTrk", 4);
    uint8_t* const kopflaenge = d.p;
    d.bytes({0, 0, 0, 0});
    d.bytes({0, 0xFF, 0x02, 30});
    d.text(midi_hinweis, sizeof midi_hinweis - 1);
    d.bytes({0, 0xFF, 0x03, static_cast<unsigned>(titel)});
    d.text(cut, titel);
    const int exponent = takt_exponent(taktnen);
    d.bytes({0, 0xFF, 0x58, 4, static_cast<uint8_t>(taktzae), static_cast<unsigned>(exponent), 24, 8});
    if (exponent < 0) {
        if (!MsgFlag) {
            char text[200];
            std::snprintf(text, sizeof text,
                          "ACHTUNG!!!\nDie Taktart %d/%d l\x84\xE1t sich\nnicht in Midi schreiben:\n%s wurde nicht "
                          "geschrieben!",
                          taktzae, taktnen, signatur);
            anzeige_meldung(120, 120, text);
        }
        return MIDI_TAKTART;
    }
    const uint32_t tempo = static_cast<uint32_t>((60.0 / FFreq) * 1000000.0);
    d.bytes({0, 0xFF, 0x51, 3, (tempo >> 16) & 0xFF, (tempo >> 8) & 0xFF, tempo & 0xFF});
    d.bytes({0, 0xFF, 0x2F, 0});
    d.laenge_eintragen(kopflaenge);

    // An upbeat starts after the silence that fills its bar, so the bar lines fall on the
    // file's bars.
    const int takt = taktzae * (96 / taktnen);
    int auftakt = 0;
    for (int i = 0; i < 20 && melo[i].hoehe != HOEHE_ENDE && melo[i].esac[0] != ' '; ++i)
        if (melo[i].hoehe < HOEHE_STUMM) auftakt += melo[i].lang;
    uint32_t warten = takt - auftakt > 0 ? static_cast<uint32_t>(takt - auftakt) : 0;

    if (!MsgFlag) {
        if (tz2 == 0 && taktfrei) warten = 0;
        char text[200];
        int16_t x, y;
        if (midi_taktwarnung(text, sizeof text, x, y)) anzeige_meldung(x, y, text);
    }

    d.text("MTrk", 4);
    uint8_t* const spurlaenge = d.p;
    d.bytes({0, 0, 0, 0});
    for (size_t i = 0; i < noten; ++i) {
        const EsACnoten& n = melo[i];
        const uint16_t dauer = static_cast<uint16_t>(n.lang);
        if (n.esac[0] == '0') {
            warten += dauer;
        } else if (n.hoehe < 100) {
            // A tonic that drifted out of range can put a note beyond MIDI's 0..127: it
            // cannot be written, so it keeps its time as silence and leaves the file sound.
            const int taste = n.hoehe + 59;
            if (taste < 0 || taste > 127) {
                warten += dauer;
                continue;
            }
            d.delta(warten);
            d.bytes({0x90, static_cast<unsigned>(taste), 0x5C});
            warten = 0;
            d.delta(dauer);
            d.bytes({0x90, static_cast<unsigned>(taste), 0});
        }
    }
    d.bytes({0, 0xFF, 0x2F, 0});
    d.laenge_eintragen(spurlaenge);
    d.byte(0x1A);
    const int groesse = static_cast<int>(d.p - datei.data());

    const bool geschrieben =
        datei_ersetzen(signatur, [&](FILE* f) { return midischreibe(f, datei.data(), groesse - 1) == 0; });
    if (!geschrieben) {
        char text[120];
        std::snprintf(text, sizeof text, "Die Datei %s\nkonnte nicht geschrieben werden!", signatur);
        anzeige_meldung(120, 120, text);
        return MIDI_NICHT_ERSTELLT;
    }
    return MIDI_GESCHRIEBEN;
}
