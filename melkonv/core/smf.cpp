// The Standard MIDI File writer: one track of notes with title, meter and tempo.
#include "melkonv/core/smf.h"

#include <cstring>
#include <string>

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

void byte(std::vector<uint8_t>& d, unsigned b) { d.push_back(static_cast<uint8_t>(b)); }

void bytes(std::vector<uint8_t>& d, std::initializer_list<unsigned> b) {
    for (unsigned x : b) byte(d, x);
}

// Variable-length quantity: seven bits a byte, most significant group first.
void delta(std::vector<uint8_t>& d, uint32_t wert) {
    uint8_t gruppen[5];
    int n = 0;
    do {
        gruppen[n++] = static_cast<uint8_t>(wert & 0x7F);
        wert >>= 7;
    } while (wert);
    while (n > 1) byte(d, gruppen[--n] | 0x80);
    byte(d, gruppen[0]);
}

void laenge_eintragen(std::vector<uint8_t>& d, size_t feld) {
    const uint32_t n = static_cast<uint32_t>(d.size() - feld - 4);
    for (int i = 0; i < 4; ++i) d[feld + i] = static_cast<uint8_t>(n >> (24 - 8 * i));
}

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

int anh(const char* txt, std::vector<uint8_t>& woran, int pos) {
    const size_t n = std::strlen(txt);
    if (woran.size() < pos + n) woran.resize(pos + n);
    std::memcpy(woran.data() + pos, txt, n);
    return pos + static_cast<int>(n);
}

int midischreibe(FILE* out, const uint8_t* dat, int num) {
    const size_t n = static_cast<size_t>(num + 1);
    return std::fwrite(dat, 1, n, out) == n ? 0 : -1;
}

int16_t midiconv() {
    ausgabename(signatur, sizeof signatur, ".MID");
    anzeige_fortschritt(signatur);

    std::vector<uint8_t> kopf;
    kopf.reserve(300);
    anh("MThd", kopf, 0);
    bytes(kopf, {0, 0, 0, 6, 0, 1, 0, 2, 0, 24});
    anh("MTrk", kopf, static_cast<int>(kopf.size()));
    const size_t kopflaenge = kopf.size();
    bytes(kopf, {0, 0, 0, 0});
    bytes(kopf, {0, 0xFF, 0x02, 30});
    anh(midi_hinweis, kopf, static_cast<int>(kopf.size()));
    if (char* e = std::strchr(cut, '\n')) *e = '\0';
    bytes(kopf, {0, 0xFF, 0x03, static_cast<unsigned>(std::strlen(cut))});
    anh(cut, kopf, static_cast<int>(kopf.size()));
    const int exponent = takt_exponent(taktnen);
    bytes(kopf, {0, 0xFF, 0x58, 4, static_cast<uint8_t>(taktzae), static_cast<unsigned>(exponent), 24, 8});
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
    bytes(kopf, {0, 0xFF, 0x51, 3, (tempo >> 16) & 0xFF, (tempo >> 8) & 0xFF, tempo & 0xFF});
    bytes(kopf, {0, 0xFF, 0x2F, 0});
    laenge_eintragen(kopf, kopflaenge);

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

    std::vector<uint8_t> spur;
    spur.reserve(4000);
    anh("MTrk", spur, 0);
    bytes(spur, {0, 0, 0, 0});
    for (size_t i = 0; melo[i].hoehe != HOEHE_ENDE; ++i) {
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
            delta(spur, warten);
            bytes(spur, {0x90, static_cast<unsigned>(taste), 0x5C});
            warten = 0;
            delta(spur, dauer);
            bytes(spur, {0x90, static_cast<unsigned>(taste), 0});
        }
    }
    bytes(spur, {0, 0xFF, 0x2F, 0});
    laenge_eintragen(spur, 4);

    const bool geschrieben = datei_ersetzen(signatur, [&](FILE* f) {
        return midischreibe(f, kopf.data(), static_cast<int>(kopf.size()) - 1) == 0 &&
               midischreibe(f, spur.data(), static_cast<int>(spur.size()) - 1) == 0 && std::fputc(0x1A, f) != EOF;
    });
    if (!geschrieben) {
        char text[120];
        std::snprintf(text, sizeof text, "Die Datei %s\nkonnte nicht geschrieben werden!", signatur);
        anzeige_meldung(120, 120, text);
        return MIDI_NICHT_ERSTELLT;
    }
    return MIDI_GESCHRIEBEN;
}
