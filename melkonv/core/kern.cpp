// The Humdrum **kern writer.
//
// Title and signature go into the reference records OTL and SCT; the meter into *M
// (*MX for free meter), the key signature into *k[...], tonic and mode into *G: or *g:.
// Bar lines are numbered from 1, an upbeat standing before the first; phrases are
// marked { and }, ties [ _ ], beams L J.
#include "melkonv/core/kern.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string>
#include <vector>

#include "melkonv/core/display.h"
#include "melkonv/core/files.h"
#include "melkonv/core/notation.h"
#include "melkonv/core/zustand.h"

namespace {

std::string seiten;  // the text of a file between two writes, its storage kept from song to song

// Values are written straight into room made for them in the text: a song has hundreds.
// Their pieces are copied in fixed sizes, quicker than counted ones, the room behind a
// line taking what goes beyond its end.
constexpr size_t ZEILE = 24;  // characters of one value's line at most (20: octaves -1 to 10)

// A pitch as **kern writes it: c is middle C, cc the octave above, C the octave below.
struct Tonname {
    char text[16];
    size_t laenge;
};
constexpr Tonname tonname_bauen(char stufe, int oktave, int alter) {
    Tonname t{};
    const char klein = static_cast<char>(stufe - 'A' + 'a');
    if (oktave >= 4)
        for (int i = 0; i < oktave - 3; ++i) t.text[t.laenge++] = klein;
    else
        for (int i = 0; i < 4 - oktave; ++i) t.text[t.laenge++] = stufe;
    for (int i = 0; i < alter; ++i) t.text[t.laenge++] = '#';
    for (int i = 0; i < -alter; ++i) t.text[t.laenge++] = '-';
    return t;
}
// For every step 'A' to 'G', octave -1 to 10 and alteration -2 to 2, the spellings there are.
constexpr auto TONNAMEN = [] {
    std::array<Tonname, 7 * 12 * 5> t{};
    for (int stufe = 0; stufe < 7; ++stufe)
        for (int oktave = -1; oktave <= 10; ++oktave)
            for (int alter = -2; alter <= 2; ++alter)
                t[static_cast<size_t>((stufe * 12 + oktave + 1) * 5 + alter + 2)] =
                    tonname_bauen(static_cast<char>('A' + stufe), oktave, alter);
    return t;
}();

char* tonname(char* p, const Note& n) {
    const Tonname& t = TONNAMEN[static_cast<size_t>(((n.stufe - 'A') * 12 + n.oktave + 1) * 5 + n.alter + 2)];
    std::memcpy(p, t.text, sizeof t.text);
    return p + t.laenge;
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

char* wert(char* p, const Einheit& e) {
    if (e.phrase_anfang) *p++ = '{';
    if (e.ein && !e.aus) *p++ = '[';
    const char* k = e.wert->kern;  // one to three characters
    p[0] = k[0];
    p[1] = k[1];
    if (k[1]) p[2] = k[2];
    p += !k[1] ? 1 : !k[2] ? 2 : 3;
    std::memcpy(p, "..", 2);
    p += e.wert->punkte;
    if (e.note->pause) *p++ = 'r';
    else p = tonname(p, *e.note);
    if (e.ein && e.aus) *p++ = '_';
    if (e.aus && !e.ein) *p++ = ']';
    if (e.balken && e.balken[0] == 'b') *p++ = 'L';  // "begin"
    if (e.balken && e.balken[0] == 'e') *p++ = 'J';  // "end"; "continue" has no mark
    if (e.phrase_ende) *p++ = '}';
    *p++ = '\n';
    return p;
}

char* zahl(char* p, int n) { return std::to_chars(p, p + 12, n).ptr; }

// The bar line before bar i and the meter it begins, then its values.
char* takt(char* p, const Notensatz& s, size_t i, int nummer, const std::vector<Einheit>& werte) {
    const Takt& t = s.takte[i];
    if (i > 0) {
        *p++ = '=';
        p = zahl(p, nummer);
        *p++ = '\n';
    } else if (!s.auftakt) {
        p = std::copy_n("=1-\n", 4, p);
    }
    if (t.taktwechsel && t.nenner) {
        p = std::copy_n("*M", 2, p);
        p = zahl(p, t.zaehler);
        *p++ = '/';
        p = zahl(p, t.nenner);
        *p++ = '\n';
    }
    for (const Einheit& e : werte) p = wert(p, e);
    return p;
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
        // Room for the bar line, the meter and the values; what is not used goes again.
        const std::vector<Einheit>& werte = einheiten(s, i);
        const size_t alt = d.size();
        d.resize(alt + ZEILE * (2 + werte.size()));
        d.resize(static_cast<size_t>(takt(d.data() + alt, s, i, nummer, werte) - d.data()));
        ++nummer;
        if (!text_weiter(d, f)) return false;
    }
    d += "==\n*-\n";
    return text_weiter(d, f, true);
}

}  // namespace

bool kern_schreiben(const Notensatz& s, FILE* f) {
    seiten.clear();
    return kern_bauen(s, seiten, f);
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
