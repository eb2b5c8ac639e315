// The Humdrum **kern writer.
//
// Title and signature go into the reference records OTL and SCT; the meter into *M
// (*MX for free meter), the key signature into *k[...], tonic and mode into *G: or *g:.
// Bar lines are numbered from 1, an upbeat standing before the first; phrases are
// marked { and }, ties [ _ ], beams L J.
#include "melkonv/core/kern.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "melkonv/core/display.h"
#include "melkonv/core/files.h"
#include "melkonv/core/notation.h"
#include "melkonv/core/zustand.h"

namespace {

std::string seiten;  // the text of a file between two writes, its storage kept from song to song

// Values are written straight into room made for them, never cleared first: a song has
// hundreds. Their pieces are copied in fixed sizes, quicker than counted ones, the room
// behind a line taking what goes beyond its end.
constexpr size_t ZEILE = 24;  // characters of one value's line at most (20: octaves -1 to 10)

// The bars' lines of a song, in storage kept from song to song, until they go into the text.
class Lines {
public:
    // Room for n more characters at the end.
    char* room(size_t n) {
        if (capacity_ - size_ < n) {
            capacity_ = std::max(2 * capacity_, size_ + n);
            std::unique_ptr<char[]> grown(new char[capacity_]);
            if (size_) std::memcpy(grown.get(), text_.get(), size_);
            text_ = std::move(grown);
        }
        return text_.get() + size_;
    }
    // The lines now end at `end`, in the room made last.
    void end_at(const char* end) { size_ = static_cast<size_t>(end - text_.get()); }
    size_t size() const { return size_; }
    // The lines appended to d, and gone from here.
    void move_to(std::string& d) {
        d.append(text_.get(), size_);
        size_ = 0;
    }

private:
    std::unique_ptr<char[]> text_;
    size_t capacity_ = 0, size_ = 0;
};
Lines lines;

// A pitch as **kern writes it: c is middle C, cc the octave above, C the octave below.
struct Tonname {
    char text[15];
    unsigned char laenge;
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
// For every step 'A' to 'G', octave -1 to 10 and alteration -2 to 2, the spellings there are,
// at a place found by shifts: 16 octaves a step, 8 alterations an octave.
constexpr size_t tonplatz(int stufe, int oktave, int alter) {
    return static_cast<size_t>(((stufe * 16 + oktave + 1) * 8) + alter + 2);
}
constexpr auto TONNAMEN = [] {
    std::array<Tonname, 7 * 16 * 8> t{};
    for (int stufe = 0; stufe < 7; ++stufe)
        for (int oktave = -1; oktave <= 10; ++oktave)
            for (int alter = -2; alter <= 2; ++alter)
                t[tonplatz(stufe, oktave, alter)] = tonname_bauen(static_cast<char>('A' + stufe), oktave, alter);
    return t;
}();

char* tonname(char* p, const Note& n) {
    // tonplatz() in size_t, whose wrap-around lets the letter's and the octave's offsets join
    // the table's address.
    const size_t platz = (static_cast<size_t>(n.stufe) * 16 + static_cast<size_t>(n.oktave)) * 8 +
                         static_cast<size_t>(n.alter) - (size_t{'A'} * 16 - 1) * 8 + 2;
    const Tonname& t = TONNAMEN[platz];
    std::memcpy(p, &t, sizeof t);  // the length too, which the rest of the line or the next one covers
    return p + t.laenge;
}

// Text t put at p.
char* put(char* p, std::string_view t) {
    if (!t.empty()) std::memcpy(p, t.data(), t.size());
    return p + t.size();
}

// The tonic and mode, with room for 4 characters and the tonic's signs.
char* tonika(char* p, const Tonart& t) {
    *p++ = '*';
    *p++ = t.moll ? static_cast<char>(t.tonika - 'A' + 'a') : t.tonika;
    if (t.tonika_alter > 0) p = std::fill_n(p, t.tonika_alter, '#');
    if (t.tonika_alter < 0) p = std::fill_n(p, -t.tonika_alter, '-');
    return put(p, ":\n");
}

// The key signature, with room for 19 characters.
char* vorzeichen(char* p, int quinten) {
    static const char KREUZE[] = "fcgdaeb";
    static const char BES[] = "beadgcf";
    p = put(p, "*k[");
    for (int i = 0; i < quinten; ++i) *p++ = KREUZE[i], *p++ = '#';
    for (int i = 0; i < -quinten; ++i) *p++ = BES[i], *p++ = '-';
    return put(p, "]\n");
}

// A piece of a value's line: up to 7 characters in the bytes of a word as memory holds them,
// and how many in its last byte, copied as 8.
using Piece = uint64_t;
static_assert(std::endian::native == std::endian::little, "a piece's characters come first in memory");
constexpr Piece piece(std::initializer_list<char> chars) {
    Piece s = 0;
    unsigned size = 0;
    for (char c : chars)
        if (c) s |= Piece{static_cast<unsigned char>(c)} << 8 * size++;
    return s | Piece{size} << 56;
}

// What stands before the pitch, by the bits BEFORE_BITS of a value: phrase "{", tie "[",
// the duration and its dots.
constexpr unsigned BEFORE_BITS = Einheit::AUS | Einheit::EIN | Einheit::PHRASE_ANFANG | 31u << Einheit::WERT;
constexpr int BEFORE_SHIFT = std::countr_zero(BEFORE_BITS);
constexpr auto BEFORE = [] {
    std::array<Piece, (BEFORE_BITS >> BEFORE_SHIFT) + 1> t{};
    for (unsigned z = 0; z < t.size(); ++z) {
        const Einheit e{nullptr, 0, z << BEFORE_SHIFT};
        const char* k = e.wert().kern;  // one to three characters
        const int punkte = e.wert().punkte;
        t[z] = piece({e.phrase_anfang() ? '{' : '\0', e.ein() && !e.aus() ? '[' : '\0', k[0], k[0] ? k[1] : '\0',
                      k[0] && k[1] ? k[2] : '\0', punkte > 0 ? '.' : '\0', punkte > 1 ? '.' : '\0'});
    }
    return t;
}();

// What follows the pitch, by the bits AFTER_BITS of a value: tie "_" or "]", beam "L" or "J"
// ("continue" has no mark), phrase "}", the line's end.
constexpr unsigned AFTER_BITS = Einheit::AUS | Einheit::EIN | Einheit::PHRASE_ENDE | 3u << Einheit::BALKEN;
static_assert(std::countr_zero(AFTER_BITS) == 0);
constexpr auto AFTER = [] {
    std::array<Piece, AFTER_BITS + 1> t{};
    for (unsigned z = 0; z < t.size(); ++z) {
        const Einheit e{nullptr, 0, z & AFTER_BITS};
        const Beam b = e.balken();
        t[z] = piece({e.ein() && e.aus() ? '_' : e.aus() ? ']' : '\0', b == Beam::begin ? 'L' : b == Beam::end ? 'J' : '\0',
                      e.phrase_ende() ? '}' : '\0', '\n'});
    }
    return t;
}();

char* put(char* p, Piece s) {
    std::memcpy(p, &s, sizeof s);
    return p + (s >> 56);
}

char* wert(char* p, const Einheit& e) {
    const unsigned art = e.art;  // read once: what is written could be anything to the compiler
    const Note& n = *e.note;
    p = put(p, BEFORE[(art & BEFORE_BITS) >> BEFORE_SHIFT]);
    if (n.pause()) *p++ = 'r';
    else p = tonname(p, n);
    return put(p, AFTER[art & AFTER_BITS]);
}

char* zahl(char* p, int n) { return std::to_chars(p, p + 12, n).ptr; }

// The bar lines "=1" to "=999" with their line ends, as songs have them.
constexpr int STRICHE = 1000;
constexpr auto STRICH = [] {
    std::array<Piece, STRICHE> t{};
    for (int n = 1; n < STRICHE; ++n)
        t[static_cast<size_t>(n)] = piece({'=', n >= 100 ? static_cast<char>('0' + n / 100) : '\0',
                                           n >= 10 ? static_cast<char>('0' + n / 10 % 10) : '\0',
                                           static_cast<char>('0' + n % 10), '\n'});
    return t;
}();

// The bar line before bar i and the meter it begins, then its values.
char* takt(char* p, const Notensatz& s, size_t i, int nummer, std::span<const Einheit> werte) {
    const Takt& t = s.takte[i];
    if (i > 0 && nummer < STRICHE) {
        p = put(p, STRICH[static_cast<size_t>(nummer)]);
    } else if (i > 0) {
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
    // The reference records and the spine's interpretations: 52 characters at most besides
    // the title, the signature and the tonic's signs.
    char* p = lines.room(64 + s.titel.size() + s.kennung.size() + static_cast<size_t>(std::abs(s.tonart.tonika_alter)));
    p = put(p, "!!!OTL: ");
    p = put(p, s.titel);
    p = put(p, "\n!!!SCT: ");
    p = put(p, s.kennung);
    p = put(p, "\n**kern\n");
    if (s.taktfrei) p = put(p, "*MX\n");
    if (s.tonart.bekannt) p = vorzeichen(p, s.tonart.quinten);
    lines.end_at(tonika(p, s.tonart));
    int nummer = s.auftakt ? 0 : 1;
    Einheiten einheiten(s);
    for (size_t i = 0; i < s.takte.size();) {
        // Room for the run's bar lines, meters and values; what is not used is used next.
        const Einheiten::Run run = einheiten.run(i);
        p = lines.room(ZEILE * (2 * run.bars + run.size()));
        for (size_t k = 0; k < run.bars; ++k, ++i, ++nummer) p = takt(p, s, i, nummer, run.bar(k));
        lines.end_at(p);
        if (lines.size() >= 1 << 16) {
            lines.move_to(d);
            if (!text_weiter(d, f)) return false;
        }
    }
    lines.end_at(put(lines.room(8), "==\n*-\n"));
    lines.move_to(d);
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
