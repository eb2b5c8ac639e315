// The current song as written music for the notation writers.
//
// Durations: the compiler has added every tie's duration to its note, so a note's written
// value is its duration less the ties that belong to it, and each tie is written as a note
// of the same pitch tied to it. Meters: a key line with two or three meters says which the
// bars use, not where; each bar takes the meter whose length it has, an upbeat or an
// irregular bar the one before.
#include "melkonv/core/notation.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>

#include "melkonv/core/compiler.h"
#include "pc/cp437.h"
#include "melkonv/core/zustand.h"

namespace {

constexpr int GANZE = 96;  // ticks of a whole note

constexpr char BUCHSTABEN[] = "CDEFGAB";
constexpr int NATUERLICH[] = {0, 2, 4, 5, 7, 9, 11};

// The tonic letter of the tonic field as a step 0 (C) to 6 (B); -1 when it has none. "H"
// and "B" are both B, as the compiler's pitches have it.
int tonika_stufe() {
    static constexpr auto STUFE_VON = [] {
        std::array<signed char, 256> t{};
        t.fill(-1);
        for (int stufe = 0; stufe < 7; ++stufe) t[static_cast<unsigned char>(BUCHSTABEN[stufe])] = static_cast<signed char>(stufe);
        t['H'] = 6;
        return t;
    }();
    const char b = EsACTonArt[0] == ' ' ? EsACTonArt[1] : EsACTonArt[0];
    return STUFE_VON[static_cast<unsigned char>(b)];
}

// MIDI note `taste` on step `stufe`, the octave that comes nearest: its alteration and octave.
struct Schreibung {
    int alter, oktave;
};
constexpr Schreibung schreibung(int taste, int stufe) {
    const int oktave = (taste - NATUERLICH[stufe] + 6) / 12 - 1;
    return {taste - (12 * (oktave + 1) + NATUERLICH[stufe]), oktave};
}

// Spells MIDI note `taste` on step `stufe`; false when that takes more than a double accidental.
constexpr bool buchstabieren(int taste, int stufe, Note& n) {
    const Schreibung w = schreibung(taste, stufe);
    if (w.alter < -2 || w.alter > 2) return false;
    n.stufe = BUCHSTABEN[stufe];
    n.alter = static_cast<signed char>(w.alter);
    n.oktave = static_cast<signed char>(w.oktave);
    return true;
}

// Spelling from the pitch alone, for keys the tables do not know: sharps, or flats in a
// flat key.
constexpr int KREUZ[] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
constexpr int BE[] = {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6};
constexpr void nach_tonhoehe(int taste, bool b_tonart, Note& n) {
    const int klasse = ((taste % 12) + 12) % 12;
    buchstabieren(taste, (b_tonart ? BE : KREUZ)[klasse], n);
}

// MIDI's notes spelt every way a song spells them, since every note asks, in rows of 128 by
// MIDI note: by a flat key or not, then on a step 0 (C) to 6 (B), from the pitch alone where
// that would take more than a double accidental, or (NACH_TONHOEHE) from the pitch alone;
// each a Note with its pitch and spelling, its other fields empty.
constexpr unsigned NACH_TONHOEHE = 7;
constexpr unsigned TASTEN = 128;
// Where the row of a way of spelling begins.
constexpr unsigned klangreihe(bool b_tonart, unsigned stufe) { return ((b_tonart ? NACH_TONHOEHE + 1 : 0) + stufe) * TASTEN; }
constexpr auto KLAENGE = [] {
    std::array<Note, klangreihe(true, NACH_TONHOEHE + 1)> t{};
    for (const bool b : {false, true})
        for (unsigned stufe = 0; stufe <= NACH_TONHOEHE; ++stufe)
            for (unsigned taste = 0; taste < TASTEN; ++taste) {
                Note& n = t[klangreihe(b, stufe) + taste];
                n.taste = static_cast<int16_t>(taste);
                if (stufe == NACH_TONHOEHE || !buchstabieren(static_cast<int>(taste), static_cast<int>(stufe), n))
                    nach_tonhoehe(static_cast<int>(taste), b, n);
            }
    return t;
}();

// The key fields' tonic as the table of key signatures has it: the two characters of the
// tonic field, then its signatures in major and minor (99: none).
struct Tonartfeld {
    char feld[2];
    int dur, moll;
};
constexpr Tonartfeld TONARTEN[] = {
    {{' ', 'C'}, 0, -3},  {{' ', 'G'}, 1, -2},  {{' ', 'D'}, 2, -1},  {{' ', 'A'}, 3, 0},   {{' ', 'E'}, 4, 1},
    {{' ', 'H'}, 5, 2},   {{' ', 'B'}, 5, 2},   {{'F', '#'}, 6, 3},   {{'C', '#'}, 7, 4},   {{' ', 'F'}, -1, -4},
    {{'B', 'b'}, -2, -5}, {{'E', 'b'}, -3, -6}, {{'A', 'b'}, -4, -7}, {{'D', 'b'}, -5, 99}, {{'G', 'b'}, -6, 99},
    {{'C', 'b'}, -7, 99}, {{'G', '#'}, 99, 5},  {{'D', '#'}, 99, 6},  {{'A', '#'}, 99, 7},
};

Tonart tonart() {
    Tonart t{false, 0, EsACMoll != 0, 'C', 0};
    const int stufe = tonika_stufe();
    if (stufe >= 0) {
        Note tonika{};
        if (buchstabieren(EsACGrundTon + 59, stufe, tonika)) {
            t.tonika = tonika.stufe;
            t.tonika_alter = tonika.alter;
        }
    }
    if (EsACTonArt[2] != '\0') return t;  // every field of the table has two characters
    for (const Tonartfeld& e : TONARTEN) {
        if (EsACTonArt[0] != e.feld[0] || EsACTonArt[1] != e.feld[1]) continue;
        const int q = t.moll ? e.moll : e.dur;
        if (q != 99) {
            t.bekannt = true;
            t.quinten = q;
        }
        break;  // each field stands in the table once
    }
    return t;
}

// x % 7 for x below 2^31 by a multiplication, the quotient being x * ceil(2^32 / 7) / 2^32
// rounded down there: the compiler's own division serves all of unsigned and takes twice
// the instructions, for every note.
constexpr unsigned siebener_rest(int x) {
    const uint64_t u = static_cast<uint32_t>(x);
    return static_cast<unsigned>(u - 7 * (u * 613566757u >> 32));
}
static_assert(siebener_rest(0) == 0 && siebener_rest(6) == 6 && siebener_rest(7 * 5000 - 32768) == (7 * 5000 - 32768) % 7 &&
              siebener_rest(7 * 5000 + 32767) == (7 * 5000 + 32767) % 7 && siebener_rest(INT32_MAX) == INT32_MAX % 7);

// The row of KLAENGE that notes on staff place `platz` take, by the key (flat or not) and
// the song's shift (NACH_TONHOEHE: none); modulo 7 with 7 * 5000, which keeps the sum with
// any int16_t above 0.
constexpr unsigned reihe(int platz, bool b_tonart, unsigned verschiebung) {
    return klangreihe(b_tonart, verschiebung == NACH_TONHOEHE
                                    ? NACH_TONHOEHE
                                    : siebener_rest(platz + 7 * 5000 + static_cast<int>(verschiebung)));
}
// reihe() for the staff places PLATZ_VON and the PLAETZE after it, by key and shift, since
// every note asks: notes have places -23 to 33 (systemeintrag: three octaves either way,
// steps 0 to 7, the tonic field's place -2 to 5).
constexpr int PLATZ_VON = -64;
constexpr unsigned PLAETZE = 128;
constexpr auto REIHE_BEI = [] {
    std::array<std::array<std::array<uint16_t, PLAETZE>, NACH_TONHOEHE + 1>, 2> t{};
    for (const bool b : {false, true})
        for (unsigned v = 0; v <= NACH_TONHOEHE; ++v)
            for (unsigned i = 0; i < PLAETZE; ++i) t[b][v][i] = static_cast<uint16_t>(reihe(static_cast<int>(i) + PLATZ_VON, b, v));
    return t;
}();

// How the song's notes are spelt: each on the step of the staff place the compiler gave it
// (systemeintrag(e.esac, EsACTonArt)) less the tonic field's (systemeintrag("", EsACTonArt)),
// counted from the tonic's step, modulo 7 (the octave's seven steps falling away); from the
// pitch alone where the tonic field names no step or the step would take more than a
// double accidental.
class Schreibweise {
public:
    explicit Schreibweise(const Tonart& t) : b_tonart_(t.quinten < 0) {  // a flat key: from the pitch, flats
        const int stufe = tonika_stufe();
        // The tonic's step less the field's staff place; NACH_TONHOEHE without a step.
        verschiebung_ = stufe < 0 ? NACH_TONHOEHE : siebener_rest(stufe - systemeintrag("", EsACTonArt) + 7 * 5000);
        reihen_ = REIHE_BEI[b_tonart_][verschiebung_].data() - PLATZ_VON;
    }
    // A note on staff place `platz`, MIDI note `taste`, as a spelt note with its other fields empty.
    const Note& note(int16_t platz, size_t taste) const {
        const bool bekannt = static_cast<unsigned>(platz - PLATZ_VON) < PLAETZE;
        return KLAENGE[(bekannt ? reihen_[platz] : reihe(platz, b_tonart_, verschiebung_)) + taste];
    }

private:
    bool b_tonart_;
    unsigned verschiebung_;
    const uint16_t* reihen_;  // REIHE_BEI for the song's key and shift, by the place itself
};

bool gueltiger_takt(int zaehler, int nenner) {
    return zaehler > 0 && (nenner == 1 || nenner == 2 || nenner == 4 || nenner == 8 || nenner == 16);
}

struct Metrum {
    int zaehler, nenner;
    int dauer;  // ticks of a bar
};

// The meters of the key line that notation can write, in its order; none in free meter.
struct Metren {
    Metrum m[3] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};  // beyond anzahl, a length no bar has
    size_t anzahl = 0;

    explicit Metren(bool frei) {
        if (frei) return;
        for (const auto& [zaehler, nenner] : {std::pair<int, int>{taktzae, taktnen}, {tz2, tn2}, {tz3, tn3}})
            if (gueltiger_takt(zaehler, nenner)) m[anzahl++] = {zaehler, nenner, zaehler * (GANZE / nenner)};
    }
    // The first whose length a bar of `dauer` ticks (0 or more) has; null when none has it.
    const Metrum* passend(int dauer) const {
        return dauer == m[0].dauer ? &m[0] : dauer == m[1].dauer ? &m[1] : dauer == m[2].dauer ? &m[2] : nullptr;
    }
};

// The title line without "CUT[", "]" and the line end.
std::string_view titel_aus_cut() {
    std::string_view t(cut, std::strcspn(cut, "\n"));
    if (t.starts_with("CUT[")) t.remove_prefix(4);
    if (t.ends_with(']')) t.remove_suffix(1);
    return t;
}

}  // namespace

namespace {

constexpr int LAENGSTER = 1344;  // the longest value's ticks

// The value a duration is written with first: the one that holds it exactly, else the
// longest plain value it holds (a duration no single value holds is written as plain
// values tied, longest first), as an index into NOTENWERTE.
constexpr size_t wert_suchen(int dauer) {
    constexpr size_t KEINER = std::size(NOTENWERTE);
    size_t genau = KEINER, schlicht = KEINER;
    for (size_t i = 0; i < KEINER; ++i) {
        const Notenwert& w = NOTENWERTE[i];
        if (w.dauer == dauer) genau = i;
        if (schlicht == KEINER && w.dauer <= dauer && w.punkte == 0 && !w.triole) schlicht = i;
    }
    return genau < KEINER ? genau : schlicht < KEINER ? schlicht : KEINER - 1;
}

// wert_suchen for the durations values have, since every note asks.
constexpr auto ERSTER_WERT = [] {
    std::array<unsigned char, LAENGSTER + 1> t{};
    for (int d = 0; d <= LAENGSTER; ++d) t[static_cast<size_t>(d)] = static_cast<unsigned char>(wert_suchen(d));
    return t;
}();

size_t erster_wert(int dauer) {
    return dauer >= 0 && dauer <= LAENGSTER ? ERSTER_WERT[static_cast<size_t>(dauer)] : wert_suchen(dauer);
}

// Storage for the notes or bars of the song, kept from song to song and only grown; it is
// never filled, since notensatz() writes each place before the writers read it.
template <class T>
class Vorrat {
public:
    T* fuer(size_t n) {
        if (groesse_ < n) {
            groesse_ = std::max(n, 2 * groesse_);
            daten_.reset(new T[groesse_]);  // default-initialised: a Note is left as it is
        }
        return daten_.get();
    }

private:
    std::unique_ptr<T[]> daten_;
    size_t groesse_ = 0;
};

Notensatz satz;
Vorrat<Note> noten_vorrat;
Vorrat<Takt> takte_vorrat;

}  // namespace

const Notensatz& notensatz() {
    Notensatz& s = satz;
    s.titel.clear();
    pc::append_utf8_from_cp437(s.titel, titel_aus_cut());
    s.kennung.clear();
    pc::append_utf8_from_cp437(s.kennung, signatur);
    s.tonart = tonart();
    s.taktfrei = taktfrei != 0;
    // Each entry of melo gives at most one note and ends at most one bar (the end marker the
    // last), so room for as many as it has entries is written into without a check.
    Note* const noten = noten_vorrat.fuer(melo.size());
    Takt* const takte = takte_vorrat.fuer(melo.size());
    Takt* takt = takte;  // the next bar's place

    // An entry's MIDI note: TASTEN or more for a pitch beyond MIDI's and for the kind codes.
    const auto taste = [](const EsACnoten& e) { return static_cast<size_t>(e.hoehe) + 59; };
    // One of MIDI's notes (hoehe below 200 as well).
    const auto schreibbar = [&](const EsACnoten& e) { return taste(e) < TASTEN; };
    const Metren metren(s.taktfrei);
    const Schreibweise schreibweise(s.tonart);
    Note* frei = noten;  // the next note's place: the notes so far are [noten, frei)
    // The bar being filled: [erste, frei), of takt_dauer ticks.
    Note* erste = noten;
    int takt_dauer = 0;
    // Each bar takes the meter whose length it has, else the one of the bar before; the
    // bars before the first with a meter's length take that bar's meter, the key line's
    // first while there is none. `zuletzt` is the meter of the bar closed last: a meter
    // passend() gives (so another place is another meter) or KEIN_METRUM.
    static constexpr Metrum KEIN_METRUM{0, 0, 0};
    const Metrum* zuletzt = metren.anzahl > 0 ? &metren.m[0] : &KEIN_METRUM;
    bool gemessen = false;  // a bar so far had a meter's length
    // Closes the bar being filled; m is the meter whose length it has, or null. The first
    // bar's change of meter is marked at the end, when its meter is known.
    const auto takt_schliessen = [&](const Metrum* m) {
        bool wechsel = false;
        if (m && m != zuletzt) {
            if (gemessen) {
                wechsel = true;
            } else {
                for (Takt* t = takte; t < takt; ++t) {
                    t->zaehler = m->zaehler;
                    t->nenner = m->nenner;
                }
            }
            zuletzt = m;
        }
        gemessen |= m != nullptr;
        *takt++ = Takt{static_cast<size_t>(erste - noten), static_cast<size_t>(frei - erste), takt_dauer, zuletzt->zaehler,
                       zuletzt->nenner, wechsel};
        erste = frei;
        takt_dauer = 0;
    };
    // A phrase runs from its first note to its last, the last before a phrase end (a rest
    // is no note of it), marked when it closes. The phrase still open begins at
    // `phrase`; phrase_anfangen marks the first note among [von, bis).
    Note* phrase = noten;
    const auto phrase_anfangen = [](Note* von, Note* bis) {
        for (Note* n = von; n < bis; ++n)
            if (!n->pause()) {
                n->zeichen |= Note::PHRASE_ANFANG;
                return;
            }
    };
    // A mark of the melody text: a phrase end ('E', the end of a line) closes its phrase; a
    // bar line ends a bar that has notes; a line of the melody ends its bar where the bar
    // has filled a meter by then, else the bar goes on in the next line (a phrase that ends
    // before the bar line, the next one's upbeat completing the bar).
    const auto markieren = [&](char zeichen) {
        if (zeichen == ' ') {
            if (takt_dauer > 0) takt_schliessen(metren.passend(takt_dauer));
        } else if (zeichen == 'E') {
            Note* letzte = frei;
            while (letzte > phrase && letzte[-1].pause()) --letzte;
            if (letzte > phrase) {
                letzte[-1].zeichen |= Note::PHRASE_ENDE;
                phrase_anfangen(phrase, letzte);
                phrase = frei;
            }
            if (const Metrum* voll = metren.passend(takt_dauer)) takt_schliessen(voll);
        }
    };
    // The ties in melo_ties: a tie lengthens the last note before it, so the ties of a note
    // stand between it and the next, and only the last note's ties are ever still to come.
    const EsACnoten* const m = melo.data();
    const MeloTie* const boegen_ende = melo_ties.data() + melo_ties.size();
    const MeloTie* bogen = melo_ties.data();  // the next tie
    // The next tie's entry and the note it lengthens; after the last, the end of melo.
    const EsACnoten *bogen_eintrag, *bogen_note;
    const auto naechster_bogen = [&] {
        const bool da = bogen != boegen_ende;
        bogen_eintrag = m + (da ? bogen->entry : melo.size());
        bogen_note = m + (da ? bogen->note : melo.size());
    };
    naechster_bogen();
    // The last note's ties still to come: set at every note the slow way, and a note that
    // ties lengthen is always taken so, the runs below ending at it.
    int offen = 0;
    for (const EsACnoten* e = m;; ++e) {
        // Up to the note the next tie lengthens, the notes (which no tie lengthens) and the
        // marks (none of them a tie), nearly every entry, in a run.
        for (; e < bogen_note; ++e) {
            const size_t t = taste(*e);
            if (t < TASTEN) [[likely]] {
                if (e->lang > 0) [[likely]] {
                    *frei = schreibweise.note(e->ypos, t);
                    frei->dauer = e->lang;
                    takt_dauer += e->lang;
                    ++frei;
                }
            } else if (e->hoehe == HOEHE_STUMM) {
                markieren(e->esac[0]);
            } else {
                break;
            }
        }
        // The marks but a tie after it.
        if (e->hoehe == HOEHE_STUMM && e != bogen_eintrag) {
            markieren(e->esac[0]);
            continue;
        }
        if (e->hoehe == HOEHE_ENDE) break;  // the compiler always closes melo so
        const size_t a = static_cast<size_t>(e - m);
        const EsACnoten* klang = e;         // the entry the note sounds as; none for a rest
        int dauer = e->lang;
        unsigned bogen_zeichen = 0;         // the note's ties, as Note::AUS and Note::EIN
        const EsACnoten* ziel = nullptr;    // the note a tie here lengthens
        if (e == bogen_eintrag) {
            ziel = &m[bogen->note];
            ++bogen;
            naechster_bogen();
        }
        int gebunden = 0, ihre = 0;  // the ticks and the number of this note's ties
        for (const MeloTie* b = bogen; b != boegen_ende && b->note == a; ++b, ++ihre) gebunden += m[b->entry].lang;
        if (schreibbar(*e)) {
            dauer = static_cast<int16_t>(e->lang - gebunden);
            bogen_zeichen = ihre > 0 ? Note::EIN : 0;
        } else if (ziel && schreibbar(*ziel)) {
            klang = ziel;
            bogen_zeichen = Note::AUS | (--offen > 0 ? Note::EIN : 0);
        } else if (e->hoehe != HOEHE_PAUSE && e->hoehe >= 200) {
            markieren(e->esac[0]);
            continue;
        } else {
            klang = nullptr;  // a pitch beyond MIDI's range keeps its time as silence, as in the MIDI file
        }
        if (e->hoehe < 200) offen = ihre;
        if (dauer <= 0) continue;
        Note& n = *frei++;
        takt_dauer += dauer;
        if (klang) {
            n = schreibweise.note(klang->ypos, taste(*klang));
            n.dauer = dauer;
            n.zeichen = bogen_zeichen;
        } else {
            n = Note{Note::PAUSE, dauer, 0, 0, 0, 0};
        }
    }
    phrase_anfangen(phrase, frei);
    // The last bar is left out when empty, unless it is the only one.
    if (frei > erste || takt == takte) takt_schliessen(metren.passend(takt_dauer));
    s.noten = {noten, frei};
    s.takte = {takte, takt};
    takte[0].taktwechsel = takte[0].nenner != 0;
    const Takt& erster = s.takte[0];
    s.auftakt = s.takte.size() > 1 && erster.nenner > 0 && erster.dauer < erster.zaehler * (GANZE / erster.nenner);
    return s;
}

namespace {

// What a bar's values ask of a value: eighths, 16ths, 32nds and 64ths (the types of NOTENWERTE
// that begin so) are beamed, triplet values bracketed. A value's code holds its place in
// NOTENWERTE where Einheit::art has it and what it asks in the bits from SORTE on, which
// the value keeps.
constexpr unsigned BEAMED = 1, TRIPLET = 2;
constexpr unsigned SORTE = Einheit::SORTE;
constexpr auto CODES = [] {
    std::array<uint16_t, std::size(NOTENWERTE)> t{};
    for (size_t i = 0; i < t.size(); ++i) {
        const char c = NOTENWERTE[i].typ[0];
        const unsigned sorte = (c == 'e' || c == '1' || c == '3' || c == '6' ? BEAMED : 0) | (NOTENWERTE[i].triole ? TRIPLET : 0);
        t[i] = static_cast<uint16_t>(i << Einheit::WERT | sorte << SORTE);
    }
    return t;
}();

// The code of the value a duration up to LAENGSTER is written with when one value holds it
// exactly, as most do; EINZELN_KEINER when it takes several.
constexpr uint16_t EINZELN_KEINER = 0xFFFF;
constexpr auto EINZELN = [] {
    std::array<uint16_t, LAENGSTER + 1> t{};
    for (int d = 0; d <= LAENGSTER; ++d) {
        const size_t w = wert_suchen(d);
        t[static_cast<size_t>(d)] = d > 0 && NOTENWERTE[w].dauer == d ? CODES[w] : EINZELN_KEINER;
    }
    return t;
}();

// The most values a duration up to LAENGSTER is written with; a longer one takes a plain
// maxima for each MAXIMA ticks beyond it besides.
constexpr int MAXIMA = 768;
constexpr size_t MOST_VALUES = [] {
    size_t most = 0;
    for (int d = 1; d <= LAENGSTER; ++d) {
        size_t k = 0;
        for (int rest = d; rest > 0; ++k) rest -= NOTENWERTE[wert_suchen(rest)].dauer;
        most = std::max(most, k);
    }
    return most;
}();

// Eighths and shorter are beamed beat by beat: a dotted quarter in compound meters
// (6/8, 9/8, 12/8, 3/8), else a quarter.
int schlag(const Takt& t) {
    if (t.nenner == 8 && t.zaehler % 3 == 0) return 36;
    if (t.nenner == 16 && t.zaehler % 3 == 0) return 18;
    return 24;
}

// The step of a letter 'A' to 'G' as 0 (C) to 6 (B).
int stufe_von(char buchstabe) {
    static const int STUFE[] = {5, 6, 0, 1, 2, 3, 4};
    return STUFE[buchstabe - 'A'];
}

// The values of the run of bars made last, in storage that only grows, so it is cleared only
// where it grows, and where each bar's begin.
std::vector<Einheit> werte;
std::array<const Einheit*, Einheiten::RUN_BARS + 1> grenzen;

// Room for n values in werte, kept as it is; the storage of the run.
Einheit* platz(size_t n) {
    if (werte.size() < n) werte.resize(std::max(2 * werte.size(), n + 64));
    return werte.data();
}

}  // namespace

const char* beam_name(Beam b) {
    static const char* const NAMEN[] = {nullptr, "begin", "continue", "end"};
    return NAMEN[static_cast<size_t>(b)];
}

// Values are made in one pass over the run's notes, beams and brackets closed as they go:
// a beam is a run of two or more beamed values within one beat, a bracket of triplet values
// closes where they have filled twice the plain value of its first (three triplet eighths,
// a quarter), or where the run of them or the bar ends.
void Einheiten::make(size_t takt) {
    walk_ = this;
    const Notensatz& satz = satz_;
    Einheit* ein = werte.data();         // werte, moved where it grows
    Einheit* raum = ein + werte.size();  // its end
    Einheit* e = ein;                    // the next value
    Einheit* bracket = nullptr;          // the first value of the open bracket
    int filled = 0, full = 0;            // its ticks so far; a multiple of `full` closes it
    const Einheit** grenze = grenzen.data();  // where the bar before ended
    *grenze = ein;
    const Einheit* voll = ein + RUN;  // where the run ends at the next bar line
    const auto close = [&bracket](Einheit* last) {
        bracket->tuplet = static_cast<int>(last + 1 - bracket);
        last->art |= Einheit::TUPLET_ENDE;
        bracket = nullptr;
    };
    // Room for n more values.
    const auto room = [&](size_t n) {
        if (static_cast<size_t>(raum - e) < n) {
            const Einheit* const alt = ein;
            ein = platz(static_cast<size_t>(e - alt) + n);
            raum = ein + werte.size();
            voll = ein + RUN;
            e = ein + (e - alt);
            if (bracket) bracket = ein + (bracket - alt);
            for (const Einheit** g = grenzen.data(); g <= grenze; ++g) *g = ein + (*g - alt);
        }
    };
    const Takt* t = &satz.takte[takt];
    const Takt* const letzter = satz.takte.data() + std::min(satz.takte.size(), takt + RUN_BARS) - 1;
    const Note* n = satz.noten.data() + t->erste;  // the next note
    const Note* takt_ende = n + t->anzahl;
    room(t->anzahl);  // a value a note; a note of several values makes room for its others
    // An upbeat's values begin where its beats do.
    int zeit = takt == 0 && satz.auftakt && t->nenner ? t->zaehler * (96 / t->nenner) - t->dauer : 0;
    int s = schlag(*t);
    int beam_beat = -1;  // the beat of the value before when it is beamed, else -1
    // Value `code` (of `dauer` ticks) of note n with the marks `zeichen`, at `zeit`.
    const auto wert = [&](unsigned code, int dauer, unsigned zeichen) __attribute__((always_inline)) {
        unsigned art = zeichen | code;  // what it asks stays in the bits above Einheit's own
        const unsigned sorte = code >> SORTE;
        if (sorte == 0) {
            beam_beat = -1;
            if (bracket) close(e - 1);
        } else {
            if (sorte & BEAMED && !n->pause()) {
                const int beat = zeit / s;
                if (beat == beam_beat) {
                    // The value before began the beam (none -> begin) or ended it (end -> continued).
                    e[-1].art ^= 1u << Einheit::BALKEN;
                    art |= static_cast<unsigned>(Beam::end) << Einheit::BALKEN;
                }
                beam_beat = beat;
            } else {
                beam_beat = -1;
            }
            if (sorte & TRIPLET) {
                if (!bracket) {
                    bracket = e;
                    filled = 0;
                    full = 3 * dauer;
                }
                filled += dauer;
            } else if (bracket) {
                close(e - 1);
            }
        }
        *e = {n, 0, art};
        if (sorte & TRIPLET && filled % full == 0) close(e);
        zeit += dauer;
        ++e;
    };
    for (;; ++n) {
        while (n == takt_ende) {
            if (bracket) close(e - 1);
            *++grenze = e;
            if (t == letzter || e >= voll) {
                run_ = {grenzen.data(), takt, static_cast<size_t>(grenze - grenzen.data())};
                return;
            }
            ++t;
            n = satz.noten.data() + t->erste;
            takt_ende = n + t->anzahl;
            room(t->anzahl);
            zeit = 0;
            s = schlag(*t);
            beam_beat = -1;
        }
        const unsigned bogen = n->zeichen & (Einheit::AUS | Einheit::EIN);
        const unsigned phrase = n->zeichen & (Einheit::PHRASE_ANFANG | Einheit::PHRASE_ENDE);
        const int d = n->dauer;
        if (static_cast<unsigned>(d) <= LAENGSTER && EINZELN[static_cast<size_t>(d)] != EINZELN_KEINER) {
            wert(EINZELN[static_cast<size_t>(d)], d, bogen | phrase);
            continue;
        }
        if (d <= 0) continue;
        // The values of the note, longest first, tied; a rest's are not.
        // A rest is never tied: notensatz() marks only notes.
        const unsigned klang = n->pause() ? 0 : Einheit::AUS | Einheit::EIN;
        room((d <= LAENGSTER ? MOST_VALUES : MOST_VALUES + static_cast<size_t>(d / MAXIMA)) + static_cast<size_t>(takt_ende - n));
        unsigned zeichen = bogen | (phrase & Einheit::PHRASE_ANFANG) | (klang & Einheit::EIN);
        for (int rest = d; rest > 0; zeichen = (bogen & Einheit::EIN) | (klang & (Einheit::AUS | Einheit::EIN))) {
            const size_t w = erster_wert(rest);
            rest -= NOTENWERTE[w].dauer;
            if (rest <= 0) zeichen = (zeichen & ~Einheit::EIN) | (bogen & Einheit::EIN) | (phrase & Einheit::PHRASE_ENDE);
            wert(CODES[w], NOTENWERTE[w].dauer, zeichen);
        }
    }
}

BarAccidentals::BarAccidentals(const Tonart& key) {
    const int quinten = key.bekannt ? key.quinten : 0;
    for (int i = 0; i < quinten && i < 7; ++i) key_[stufe_von("FCGDAEB"[i])] = 1;
    for (int i = 0; i < -quinten && i < 7; ++i) key_[stufe_von("BEADGCF"[i])] = -1;
    new_bar();
}

void BarAccidentals::new_bar() {
    std::memset(shown_, NONE, sizeof shown_);
    std::memset(step_, NONE, sizeof step_);
}

Accidental BarAccidentals::sign(const Note& n) {
    // Notes are spelt within MIDI's range: octaves -1 to 10.
    const int stufe = stufe_von(n.stufe);
    signed char& gezeigt = shown_[stufe][n.oktave + 1];
    const int gilt = gezeigt != NONE ? gezeigt : key_[stufe];
    const bool vorsicht = step_[stufe] != NONE && step_[stufe] != n.alter;
    gezeigt = static_cast<signed char>(n.alter);
    step_[stufe] = static_cast<signed char>(n.alter);
    return gilt != n.alter ? Accidental::needed : vorsicht ? Accidental::cautionary : Accidental::none;
}

void append_number(std::string& d, long n) {
    char ziffern[24];
    const auto [ende, fehler] = std::to_chars(ziffern, ziffern + sizeof ziffern, n);
    d.append(ziffern, ende);
}

std::string xml_text(const std::string& t) {
    std::string d;
    for (char c : t) {
        switch (c) {
            case '&': d += "&amp;"; break;
            case '<': d += "&lt;"; break;
            case '>': d += "&gt;"; break;
            case '"': d += "&quot;"; break;
            default:
                // Control codes cannot stand in XML text.
                if (static_cast<unsigned char>(c) < 0x20 && c != '\t') d += ' ';
                else d += c;
        }
    }
    return d;
}

