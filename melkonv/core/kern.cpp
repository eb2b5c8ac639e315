// The Humdrum **kern writer.
//
// Title and signature go into the reference records OTL and SCT; the meter into *M
// (*MX for free meter), the key signature into *k[...], tonic and mode into *G: or *g:.
// Bar lines are numbered from 1, an upbeat standing before the first; phrases are
// marked { and }, ties [ _ ], beams L J.
#include "melkonv/core/kern.h"

#include <cstring>
#include <string>

#include "melkonv/core/display.h"
#include "melkonv/core/files.h"
#include "melkonv/core/notation.h"
#include "melkonv/core/zustand.h"

namespace {

// c is middle C, cc the octave above, C the octave below.
void tonname(std::string& d, const Note& n) {
    const char klein = static_cast<char>(n.stufe - 'A' + 'a');
    if (n.oktave >= 4) d.append(static_cast<size_t>(n.oktave - 3), klein);
    else d.append(static_cast<size_t>(4 - n.oktave), n.stufe);
    if (n.alter > 0) d.append(static_cast<size_t>(n.alter), '#');
    if (n.alter < 0) d.append(static_cast<size_t>(-n.alter), '-');
}

void tonika(std::string& d, const Tonart& t) {
    d += '*';
    d += t.moll ? static_cast<char>(t.tonika - 'A' + 'a') : t.tonika;
    if (t.tonika_alter > 0) d.append(static_cast<size_t>(t.tonika_alter), '#');
    if (t.tonika_alter < 0) d.append(static_cast<size_t>(-t.tonika_alter), '-');
    d += ":\n";
}

void vorzeichen(std::string& d, int quinten) {
    static const char KREUZE[] = "fcgdaeb";
    static const char BES[] = "beadgcf";
    d += "*k[";
    for (int i = 0; i < quinten; ++i) d.append({KREUZE[i], '#'});
    for (int i = 0; i < -quinten; ++i) d.append({BES[i], '-'});
    d += "]\n";
}

// Appended to the text as it grows: a song has hundreds of values.
void wert(std::string& d, const Einheit& e) {
    if (e.phrase_anfang) d += '{';
    if (e.ein && !e.aus) d += '[';
    d += e.wert.kern;
    d.append(static_cast<size_t>(e.wert.punkte), '.');
    if (e.note->pause) d += 'r';
    else tonname(d, *e.note);
    if (e.ein && e.aus) d += '_';
    if (e.aus && !e.ein) d += ']';
    if (e.balken && e.balken[0] == 'b') d += 'L';  // "begin"
    if (e.balken && e.balken[0] == 'e') d += 'J';  // "end"; "continue" has no mark
    if (e.phrase_ende) d += '}';
    d += '\n';
}

// The piece appended to d; with a stream, d goes into it as it grows and nothing stays behind.
bool kern_bauen(const Notensatz& s, std::string& d, FILE* f) {
    d += "!!!OTL: ";
    d += s.titel;
    d += "\n!!!SCT: ";
    d += s.kennung;
    d += "\n**kern\n";
    if (s.taktfrei) d += "*MX\n";
    if (s.tonart.bekannt) vorzeichen(d, s.tonart.quinten);
    tonika(d, s.tonart);
    int nummer = s.auftakt ? 0 : 1;
    for (size_t i = 0; i < s.takte.size(); ++i) {
        const Takt& t = s.takte[i];
        if (i > 0) {
            d += '=';
            append_number(d, nummer);
            d += '\n';
        }
        else if (!s.auftakt) d += "=1-\n";
        if (t.taktwechsel && t.nenner) {
            d += "*M";
            append_number(d, t.zaehler);
            d += '/';
            append_number(d, t.nenner);
            d += '\n';
        }
        for (const Einheit& e : einheiten(s, i)) wert(d, e);
        ++nummer;
        if (!text_weiter(d, f)) return false;
    }
    d += "==\n*-\n";
    return text_weiter(d, f, true);
}

}  // namespace

bool kern_schreiben(const Notensatz& s, FILE* f) {
    std::string d;
    return kern_bauen(s, d, f);
}

void kern_text(std::string& d) { kern_bauen(notensatz(), d, nullptr); }

std::string kern_text() {
    std::string d;
    kern_text(d);
    return d;
}

int16_t kernconvert() {
    const Notensatz& s = notensatz();
    ausgabename(signatur, sizeof signatur, ".krn");
    anzeige_fortschritt(signatur);
    return datei_ersetzen(signatur, [&](FILE* f) { return kern_schreiben(s, f); }) ? KERN_GESCHRIEBEN
                                                                                   : KERN_NICHT_ERSTELLT;
}
