// The melody compiler: a melody text, token by token, into the entries of melo.
#include "melkonv/core/compiler.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/mman.h>
#include <vector>

#include "melkonv/core/token_tree.h"
#include "melkonv/core/zustand.h"

namespace {

// Tokens are a few characters long and every entry asks a few dozen of these questions,
// so they are plain loops: a library call costs more than the search itself.
bool hat(const char* text, char c) {
    for (; *text; ++text)
        if (*text == c) return true;
    return false;
}
bool hat(const char* text, const char* teil) {
    for (; *text; ++text) {
        size_t i = 0;
        while (teil[i] && text[i] == teil[i]) ++i;
        if (!teil[i]) return true;
    }
    return !*teil;
}
bool gleich(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

int16_t addiert(int16_t a, int16_t b) {  // 16-bit wrap-around, as the durations always had
    return static_cast<int16_t>(static_cast<uint16_t>(a) + static_cast<uint16_t>(b));
}

// Sign rules of the accidental table.
enum Regel : uint8_t { KEINE, D7K, D4B, M3K, M4B, SON };

int16_t regel_anwenden(Regel r, const char* note) {
    switch (r) {
        case D7K: return dur7k(note);
        case D4B: return dur4b(note);
        case M3K: return moll3k(note);
        case M4B: return moll4b(note);
        case SON: return sonder(note);
        case KEINE: break;
    }
    return 0;
}

struct Tonartzeile {
    const char* tonart;
    Regel stufe[7];  // degrees 1 to 7
};

constexpr Tonartzeile DUR[] = {
    {" C", {KEINE, KEINE, KEINE, KEINE, KEINE, KEINE, KEINE}},
    {" G", {KEINE, KEINE, KEINE, KEINE, KEINE, KEINE, D7K}},
    {" D", {KEINE, KEINE, D7K, KEINE, KEINE, KEINE, D7K}},
    {" A", {KEINE, KEINE, D7K, KEINE, KEINE, D7K, D7K}},
    {" E", {KEINE, D7K, D7K, KEINE, KEINE, D7K, D7K}},
    {" H", {KEINE, D7K, D7K, KEINE, D7K, D7K, D7K}},
    {" B", {KEINE, D7K, D7K, KEINE, D7K, D7K, D7K}},
    {"F#", {D7K, D7K, D7K, KEINE, D7K, D7K, D7K}},
    {"C#", {D7K, D7K, D7K, D7K, D7K, D7K, D7K}},
    {" F", {KEINE, KEINE, KEINE, D4B, KEINE, KEINE, KEINE}},
    {"Bb", {D4B, KEINE, KEINE, D4B, KEINE, KEINE, KEINE}},
    {"Eb", {D4B, KEINE, KEINE, D4B, D4B, KEINE, KEINE}},
    {"Ab", {D4B, D4B, KEINE, D4B, D4B, KEINE, KEINE}},
    {"Db", {D4B, D4B, KEINE, D4B, D4B, D4B, KEINE}},
    {"Gb", {D4B, D4B, D4B, D4B, D4B, D4B, KEINE}},
    {"Cb", {D4B, D4B, D4B, D4B, D4B, D4B, D4B}},
};

constexpr Tonartzeile MOLL[] = {
    {" A", {KEINE, KEINE, M3K, KEINE, KEINE, M3K, M3K}},
    {" E", {KEINE, D7K, M3K, KEINE, KEINE, M3K, M3K}},
    {" H", {KEINE, D7K, M3K, KEINE, D7K, M3K, M3K}},
    {" B", {KEINE, D7K, M3K, KEINE, D7K, M3K, M3K}},
    {"F#", {D7K, D7K, M3K, KEINE, D7K, M3K, M3K}},
    {"C#", {D7K, D7K, M3K, D7K, D7K, M3K, M3K}},
    {"G#", {D7K, D7K, M3K, D7K, D7K, M3K, D7K}},
    {"D#", {D7K, D7K, SON, D7K, D7K, M3K, SON}},
    {"A#", {D7K, D7K, SON, D7K, D7K, SON, SON}},
    {" D", {KEINE, KEINE, M3K, KEINE, KEINE, M4B, M3K}},
    {" G", {KEINE, KEINE, M4B, KEINE, KEINE, M4B, M3K}},
    {" C", {KEINE, KEINE, M4B, KEINE, KEINE, M4B, M4B}},
    {" F", {KEINE, KEINE, M4B, D4B, KEINE, M4B, M4B}},
    {"Bb", {D4B, KEINE, M4B, D4B, KEINE, M4B, M4B}},
    {"Eb", {D4B, KEINE, M4B, D4B, D4B, M4B, M4B}},
    {"Ab", {D4B, D4B, M4B, D4B, D4B, M4B, M4B}},
};

template <size_t N>
Regel regel_suchen(const Tonartzeile (&tabelle)[N], const char* tonart, int stufe) {
    for (const Tonartzeile& z : tabelle)
        if (gleich(z.tonart, tonart)) return z.stufe[stufe - 1];
    return KEINE;
}

// Sign of a rule by the accidental written in the token, 'b' tested before '#'.
int16_t vorzeichen(const char* note, char ohne, char mit_b, char mit_kreuz) {
    if (pos('b', note)) return mit_b;
    if (pos('#', note)) return mit_kreuz;
    return ohne;
}

// What a token gives an entry depends only on the token, whether a triplet is open and the
// song's key fields (tonic, smallest value, mode); every entry asks its token some forty
// questions, and melodies repeat a few dozen tokens in a handful of keys. So each token is
// worked out once in each of these settings and then looked up by its node in the tree of
// tokens, which the search over thousands of songs needs. Both are kept for the whole run
// and stop growing when full.
TokenTree token_tree;

// How bauearray takes a result: a sounding note as a whole entry; a rest or a sign (STILL)
// without the pitch fields, which keep what the entry held; a tie or a triplet's bracket
// (SONST) with what else it does.
enum class Art : uint8_t { UNBEKANNT, KLINGT, STILL, SONST };

// The entry a token makes in a setting, and what goes with it; 32 bytes, so that the node's
// row in the tree is the result's offset in its table.
struct Ergebnis {
    EsACnoten eintrag;
    int16_t triole_danach;  // EsACIstTriole after the token
    bool bindet;            // a tie: it lengthens a note before it
    Art art;                // UNBEKANNT: not worked out yet
    char frei[32 - sizeof(EsACnoten) - 4];
};
static_assert(sizeof(Ergebnis) == TokenTree::CLASSES && sizeof(EsACnoten::esac) == TokenTree::FIELD + 1);

class TokenMemo {
public:
    // The results in the song's key fields, a table for each node of the tree with no
    // triplet open and one behind it with one open; nullptr when there is no room for
    // another setting.
    Ergebnis* table() {
        const uint64_t setting = static_cast<uint64_t>(static_cast<uint16_t>(EsACGrundTon)) |
                                 static_cast<uint64_t>(static_cast<uint16_t>(EsACklmet)) << 16 |
                                 static_cast<uint64_t>(static_cast<unsigned char>(EsACTonArt[0])) << 32 |
                                 static_cast<uint64_t>(static_cast<unsigned char>(EsACTonArt[1])) << 40 |
                                 static_cast<uint64_t>(EsACMoll != 0) << 48;
        for (Table& t : tables_)
            if (t.setting == setting) return t.results.get();
        if (tables_.size() == SETTINGS) return nullptr;
        // Pages of its own, zeroed by the system as they are first touched: most nodes never
        // meet a setting. (calloc clears memory it hands out again, and whether it does
        // depends on what was freed before.)
        void* results = mmap(nullptr, BYTES, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (results == MAP_FAILED) return nullptr;
        tables_.push_back({setting, std::unique_ptr<Ergebnis[], Free>(static_cast<Ergebnis*>(results))});
        return tables_.back().results.get();
    }

private:
    static constexpr size_t SETTINGS = 64;
    static constexpr size_t BYTES = 2 * TokenTree::CAPACITY * sizeof(Ergebnis);
    struct Free {
        void operator()(Ergebnis* p) const { munmap(p, BYTES); }
    };
    struct Table {
        uint64_t setting;
        std::unique_ptr<Ergebnis[], Free> results;
    };
    std::vector<Table> tables_;
};
TokenMemo token_memo;

// What the token whose esac field is given makes of an entry, with the triplet open or not.
Ergebnis ausrechnen(const char* esac, int16_t triole) {
    Ergebnis r{};
    std::memcpy(r.eintrag.esac, esac, sizeof r.eintrag.esac);
    EsACnoten& n = r.eintrag;
    EsACIstTriole = triole;
    n.hoehe = Ermittle_Ad_Lib_Ton(n.esac, EsACGrundTon);
    n.lang = Ermittle_Ton_Lang(n.esac, EsACklmet);
    if (n.hoehe < 200) {
        n.ypos = systemeintrag(n.esac, EsACTonArt);
        n.alterat = alteration(n.esac, EsACTonArt, EsACMoll);
        // 523 Hz for hoehe 1 in every key: the speaker plays an octave above the MIDI
        // note. A tonic that drifted with sign-only tonic fields can ask for more than
        // the field holds; such a pitch stays at the highest value.
        n.freq = static_cast<int16_t>(std::min(523.0 * std::exp2((n.hoehe - 1) / 12.0), 32767.0));
    }
    r.triole_danach = EsACIstTriole;
    r.bindet = pos('^', n.esac);
    r.art = r.bindet || r.triole_danach != triole ? Art::SONST : n.hoehe < 200 ? Art::KLINGT : Art::STILL;
    return r;
}

}  // namespace

size_t tokenlaenge(const char* t) { return token_length(t); }

char* einzel(const char* phrase, char* hierrein, int16_t nummer) {
    for (int16_t n = 0; n < nummer; ++n) {
        size_t l = tokenlaenge(phrase);
        if (l == 0) return nullptr;
        phrase += l;
    }
    size_t l = std::min<size_t>(tokenlaenge(phrase), 10);
    if (l == 0) return nullptr;
    std::memcpy(hierrein, phrase, l);
    hierrein[l] = '\0';
    return hierrein;
}

int16_t Ermittle_Ad_Lib_Ton(const char* EsAC, int16_t ta) {
    int16_t oktave = 0;
    if (hat(EsAC, "+++")) oktave = 36;
    else if (hat(EsAC, "++")) oktave = 24;
    else if (hat(EsAC, "+")) oktave = 12;
    else if (hat(EsAC, "---")) oktave = -36;
    else if (hat(EsAC, "--")) oktave = -24;
    else if (hat(EsAC, "-")) oktave = -12;
    int16_t wert = static_cast<int16_t>(oktave + ta);
    static const char stufen[] = "2345678";
    static const int16_t halbtoene[] = {2, 4, 5, 7, 9, 11, 12};
    bool klingt = hat(EsAC, '1');
    for (int i = 0; i < 7; ++i) {
        if (hat(EsAC, stufen[i])) {
            wert = static_cast<int16_t>(wert + halbtoene[i]);
            klingt = true;
            break;
        }
    }
    if (hat(EsAC, 'b')) --wert;
    else if (hat(EsAC, '#')) ++wert;
    if (klingt) return wert;
    return hat(EsAC, '0') ? HOEHE_PAUSE : HOEHE_STUMM;
}

int16_t Ermittle_Ton_Lang(const char* EsAC, int16_t klmet) {
    if (hat(EsAC, '(')) EsACIstTriole = 1;
    if (hat(EsAC, ')')) EsACIstTriole = 0;
    int16_t basis;
    switch (klmet) {
        case 32: basis = 3; break;
        case 16: basis = 6; break;
        case 8: basis = 12; break;
        case 4: basis = 24; break;
        case 2: basis = 48; break;
        case 1: basis = 96; break;
        default: basis = 0; break;  // no smallest value the durations could be built on
    }
    int16_t faktor = 1;
    if (hat(EsAC, "_____")) faktor = 32;
    else if (hat(EsAC, "____")) faktor = 16;
    else if (hat(EsAC, "___")) faktor = 8;
    else if (hat(EsAC, "__")) faktor = 4;
    else if (hat(EsAC, "_")) faktor = 2;
    int16_t lang = static_cast<int16_t>(basis * faktor);
    if (hat(EsAC, '.')) lang = static_cast<int16_t>(lang + lang / 2);
    if (EsACIstTriole) lang = static_cast<int16_t>((lang * 2) / 3);
    return lang;
}

int16_t tokenstufe(const char* esac) {
    // One pass, keeping the highest.
    int stufe = 0;
    for (const char* p = esac; *p; ++p) {
        const int s = *p - '1';
        if (s >= 1 && s <= 7 && s > stufe) stufe = s;
    }
    return static_cast<int16_t>(stufe);
}

int16_t systemeintrag(const char* esac, const char* ta) {
    // The longest runs of '-' and '+' in one pass.
    int minus = 0, plus = 0, lauf = 0;
    for (const char* p = esac; *p; ++p) {
        lauf = p > esac && p[-1] == *p ? lauf + 1 : 1;
        if (*p == '-') minus = std::max(minus, lauf);
        else if (*p == '+') plus = std::max(plus, lauf);
    }
    int16_t oktave = 0;
    if (minus > 0) oktave = static_cast<int16_t>(-std::min(minus, 3));
    else if (plus > 0) oktave = static_cast<int16_t>(std::min(plus, 3));
    const int16_t stufe = tokenstufe(esac);
    char buchstabe = ta[0] == ' ' ? ta[1] : ta[0];
    int16_t versatz = 0;  // a letter outside the scale's names sits like E
    if (buchstabe != '\0') {
        static const char namen[] = "CDEFGAHB";
        static const int16_t versaetze[] = {-2, -1, 0, 1, 2, 3, 4, 5};
        if (const char* p = std::strchr(namen, buchstabe)) versatz = versaetze[p - namen];
    }
    return static_cast<int16_t>(oktave * 7 + stufe + versatz);
}

int16_t pos(char zeichen, const char* text) { return hat(text, zeichen) ? 1 : 0; }
int16_t dur7k(const char* note) { return vorzeichen(note, ' ', 'a', 'x'); }
int16_t moll1k(const char* note) { return dur7k(note); }
int16_t dur4b(const char* note) { return vorzeichen(note, ' ', 'y', 'a'); }
int16_t moll6b(const char* note) { return dur4b(note); }
int16_t moll3k(const char* note) { return vorzeichen(note, '#', ' ', 'x'); }
int16_t moll4b(const char* note) { return vorzeichen(note, 'a', ' ', '#'); }
int16_t sonder(const char* note) { return vorzeichen(note, 'x', ' ', 'x'); }

int16_t alteration(const char* note, const char* tonart, int16_t moll) {
    int16_t zeichen = ' ';
    if (pos('b', note)) zeichen = 'b';
    if (pos('#', note)) zeichen = '#';
    int stufe = 0;
    for (const char* p = note; *p; ++p) {
        if (*p >= '1' && *p <= '8') {
            stufe = *p - '0';
            break;
        }
    }
    if (stufe < 1 || stufe > 7) return zeichen;
    Regel r = moll ? regel_suchen(MOLL, tonart, stufe) : regel_suchen(DUR, tonart, stufe);
    return r == KEINE ? zeichen : regel_anwenden(r, note);
}

long bindebogen_ziel(size_t a) {
    for (size_t v = a; v-- > 0 && v + 4 >= a;)
        if (melo[v].hoehe < 200) return static_cast<long>(v);
    return -1;
}

namespace {

// A rest or a sign keeps the pitch fields the entry had.
void still(EsACnoten& n, const Ergebnis& e) {
    std::memcpy(n.esac, e.eintrag.esac, sizeof n.esac);
    // hoehe and lang side by side, in one move
    static_assert(offsetof(EsACnoten, lang) == offsetof(EsACnoten, hoehe) + sizeof(EsACnoten::hoehe));
    std::memcpy(&n.hoehe, &e.eintrag.hoehe, sizeof n.hoehe + sizeof n.lang);
}

// A tie at n lengthens the note it finds before it.
[[gnu::noinline]] void binden(EsACnoten* feld, const EsACnoten* n) {
    const size_t a = static_cast<size_t>(n - feld);
    const long v = bindebogen_ziel(a);
    if (v < 0) return;
    feld[v].lang = addiert(feld[v].lang, n->lang);
    melo_ties.push_back({a, static_cast<size_t>(v)});
}

// What bauearray keeps while it writes a melody besides the next entry and the results of
// the triplet state: the rarer tokens' work (worked out the first time, a tie, a triplet's
// bracket, a token the tree has no room for), out of the way of the common ones.
class Melodie {
public:
    Melodie(EsACnoten* feld, Ergebnis* tabelle, int16_t triole)
        : feld_(feld), tabelle_(tabelle ? tabelle : UNBEKANNT), behalten_(tabelle != nullptr), triole_(triole) {}

    // The results of the triplet state the melody is in.
    Ergebnis* stand() const { return tabelle_ + (triole_ ? TokenTree::CAPACITY : 0); }
    int16_t triole() const { return triole_; }

    // Each writes the token's entry at n and returns the entry behind it; e is the token's
    // result in stand(), at its node's row.
    [[gnu::noinline]] EsACnoten* token(EsACnoten* n, Ergebnis& e, size_t zeile) {
        if (e.art != Art::UNBEKANNT) [[likely]]
            return anwenden(n, e);
        const Ergebnis neu = ausrechnen(token_tree.field(TokenTree::node(zeile)), triole_);
        if (behalten_) e = neu;
        return anwenden(n, neu);
    }
    [[gnu::noinline]] EsACnoten* unlisted(EsACnoten* n, const char* esac) {
        return anwenden(n, ausrechnen(esac, triole_));
    }

private:
    EsACnoten* anwenden(EsACnoten* n, const Ergebnis& e) {
        if (e.eintrag.hoehe < 200) *n = e.eintrag;
        else still(*n, e);
        triole_ = e.triole_danach;
        if (e.bindet) binden(feld_, n);
        return n + 1;
    }

    // Where no table is kept, every token is worked out as it comes.
    static Ergebnis UNBEKANNT[2 * TokenTree::CAPACITY];

    EsACnoten* const feld_;
    Ergebnis* const tabelle_;
    const bool behalten_;
    int16_t triole_;
};
Ergebnis Melodie::UNBEKANNT[2 * TokenTree::CAPACITY];

// bauearray's visitor of the token tree: the common tokens, a note or a rest already worked
// out in the melody's setting, are written here, the others by the melody.
struct Eintraege {
    void token(size_t zeile) {
        Ergebnis& e = TokenTree::row_of(stand, zeile);
        if (e.art == Art::KLINGT) [[likely]] {
            *n++ = e.eintrag;
        } else if (e.art == Art::STILL) {
            still(*n++, e);
        } else {
            n = melodie.token(n, e, zeile);
            stand = melodie.stand();
        }
    }
    void unlisted(const char* esac) {
        n = melodie.unlisted(n, esac);
        stand = melodie.stand();
    }

    Melodie& melodie;
    EsACnoten* n;  // the entry of the next token
    Ergebnis* stand;
};

}  // namespace

void bauearray(const char* phrasen) {
    // Room for every token (each has a character at least) and the end marker behind them.
    const size_t zeichen = std::strlen(phrasen);
    while (melo.size() < zeichen + 1) melo.resize(2 * melo.size());
    melo_ties.clear();
    Melodie melodie(melo.data(), token_memo.table(), EsACIstTriole);
    Eintraege eintraege{melodie, melo.data(), melodie.stand()};
    token_tree.walk(phrasen, zeichen, eintraege);
    eintraege.n->hoehe = HOEHE_ENDE;
    EsACIstTriole = melodie.triole();
}
