// The current song as written music for the notation writers.
//
// Durations: the compiler has added every tie's duration to its note, so a note's written
// value is its duration less the ties that belong to it, and each tie is written as a note
// of the same pitch tied to it. Meters: a key line with two or three meters says which the
// bars use, not where; each bar takes the meter whose length it has, an upbeat or an
// irregular bar the one before.
#include "melkonv/core/notation.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "melkonv/core/compiler.h"
#include "pc/cp437.h"
#include "melkonv/core/zustand.h"

namespace {

constexpr int GANZE = 96;  // ticks of a whole note

// Written values by duration, longest first.
const Notenwert WERTE[] = {
    {1344, "maxima", "000", 2, false}, {1152, "maxima", "000", 1, false}, {768, "maxima", "000", 0, false},
    {672, "long", "00", 2, false},     {576, "long", "00", 1, false},     {384, "long", "00", 0, false},
    {336, "breve", "0", 2, false},     {288, "breve", "0", 1, false},     {192, "breve", "0", 0, false},
    {168, "whole", "1", 2, false},     {144, "whole", "1", 1, false},     {128, "breve", "3%4", 0, true},
    {96, "whole", "1", 0, false},      {84, "half", "2", 2, false},       {72, "half", "2", 1, false},
    {64, "whole", "3%2", 0, true},     {48, "half", "2", 0, false},       {42, "quarter", "4", 2, false},
    {36, "quarter", "4", 1, false},    {32, "half", "3", 0, true},        {24, "quarter", "4", 0, false},
    {21, "eighth", "8", 2, false},     {18, "eighth", "8", 1, false},     {16, "quarter", "6", 0, true},
    {12, "eighth", "8", 0, false},     {9, "16th", "16", 1, false},       {8, "eighth", "12", 0, true},
    {6, "16th", "16", 0, false},       {4, "16th", "24", 0, true},        {3, "32nd", "32", 0, false},
    {2, "32nd", "48", 0, true},        {1, "64th", "96", 0, true},
};

const char BUCHSTABEN[] = "CDEFGAB";
const int NATUERLICH[] = {0, 2, 4, 5, 7, 9, 11};

// The tonic letter of the tonic field as a step 0 (C) to 6 (B); -1 when it has none. "H"
// and "B" are both B, as the compiler's pitches have it.
int tonika_stufe() {
    const char b = EsACTonArt[0] == ' ' ? EsACTonArt[1] : EsACTonArt[0];
    if (b == 'H') return 6;
    const char* p = b ? std::strchr(BUCHSTABEN, b) : nullptr;
    return p ? static_cast<int>(p - BUCHSTABEN) : -1;
}

// Spells MIDI note `taste` on step `stufe`, the octave that comes nearest; false when that
// takes more than a double accidental.
bool buchstabieren(int taste, int stufe, Note& n) {
    const int oktave = (taste - NATUERLICH[stufe] + 6) / 12 - 1;
    const int alter = taste - (12 * (oktave + 1) + NATUERLICH[stufe]);
    if (alter < -2 || alter > 2) return false;
    n.stufe = BUCHSTABEN[stufe];
    n.alter = alter;
    n.oktave = oktave;
    return true;
}

// Spelling from the pitch alone, for keys the tables do not know: sharps, or flats in a
// flat key.
void nach_tonhoehe(int taste, bool b_tonart, Note& n) {
    static const int KREUZ[] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
    static const int BE[] = {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6};
    const int klasse = ((taste % 12) + 12) % 12;
    buchstabieren(taste, (b_tonart ? BE : KREUZ)[klasse], n);
}

Tonart tonart() {
    struct Eintrag {
        const char* feld;
        int dur, moll;
    };
    static const Eintrag TABELLE[] = {
        {" C", 0, -3}, {" G", 1, -2}, {" D", 2, -1}, {" A", 3, 0},  {" E", 4, 1},  {" H", 5, 2},
        {" B", 5, 2},  {"F#", 6, 3},  {"C#", 7, 4},  {" F", -1, -4}, {"Bb", -2, -5}, {"Eb", -3, -6},
        {"Ab", -4, -7}, {"Db", -5, 99}, {"Gb", -6, 99}, {"Cb", -7, 99}, {"G#", 99, 5}, {"D#", 99, 6},
        {"A#", 99, 7},
    };
    Tonart t{false, 0, EsACMoll != 0, 'C', 0};
    const int stufe = tonika_stufe();
    if (stufe >= 0) {
        Note tonika{};
        if (buchstabieren(EsACGrundTon + 59, stufe, tonika)) {
            t.tonika = tonika.stufe;
            t.tonika_alter = tonika.alter;
        }
    }
    for (const Eintrag& e : TABELLE) {
        const int q = t.moll ? e.moll : e.dur;
        if (std::strcmp(EsACTonArt, e.feld) == 0 && q != 99) {
            t.bekannt = true;
            t.quinten = q;
        }
    }
    return t;
}

// `tonika`: tonika_stufe(), which is the song's.
Note klingend(const EsACnoten& e, int dauer, const Tonart& t, int tonika) {
    Note n{};
    n.dauer = dauer;
    n.taste = e.hoehe + 59;
    // systemeintrag(e.esac, "") modulo 7: the octave's seven steps fall away.
    const int stufe = tokenstufe(e.esac) % 7;
    if (tonika < 0 || !buchstabieren(n.taste, (tonika + stufe) % 7, n)) nach_tonhoehe(n.taste, t.quinten < 0, n);
    return n;
}

Note pause(int dauer) {
    Note n{};
    n.pause = true;
    n.dauer = dauer;
    return n;
}

bool gueltiger_takt(int zaehler, int nenner) {
    return zaehler > 0 && (nenner == 1 || nenner == 2 || nenner == 4 || nenner == 8 || nenner == 16);
}

struct Metrum {
    int zaehler, nenner;
    int dauer() const { return zaehler * (GANZE / nenner); }
};

// The meters of the key line that notation can write.
std::vector<Metrum> metren_der_zeile() {
    std::vector<Metrum> metren;
    for (Metrum m : {Metrum{taktzae, taktnen}, Metrum{tz2, tn2}, Metrum{tz3, tn3}})
        if (gueltiger_takt(m.zaehler, m.nenner)) metren.push_back(m);
    return metren;
}

// The meters of the bars, as said at the top.
void takte_einteilen(std::vector<Takt>& takte, bool frei) {
    if (frei) return;
    const std::vector<Metrum> metren = metren_der_zeile();
    if (metren.empty()) return;
    std::vector<const Metrum*> je_takt(takte.size(), nullptr);
    for (size_t i = 0; i < takte.size(); ++i)
        for (const Metrum& m : metren)
            if (takte[i].dauer == m.dauer()) {
                je_takt[i] = &m;
                break;
            }
    const Metrum* zuletzt = &metren[0];
    for (const Metrum* m : je_takt)
        if (m) {
            zuletzt = m;
            break;
        }
    for (size_t i = 0; i < takte.size(); ++i) {
        if (je_takt[i]) zuletzt = je_takt[i];
        takte[i].zaehler = zuletzt->zaehler;
        takte[i].nenner = zuletzt->nenner;
        takte[i].taktwechsel = i == 0 || takte[i - 1].zaehler != takte[i].zaehler ||
                               takte[i - 1].nenner != takte[i].nenner;
    }
}

std::string titel_aus_cut() {
    std::string t(cut, std::strcspn(cut, "\n"));
    if (t.rfind("CUT[", 0) == 0) t.erase(0, 4);
    if (!t.empty() && t.back() == ']') t.pop_back();
    return t;
}

}  // namespace

namespace {

// The value a duration is written with first: the one that holds it exactly, else the
// longest plain value it holds (a duration no single value holds is written as plain
// values tied, longest first). Looked up for the durations values have, since every note
// asks.
const Notenwert& wert_suchen(int dauer) {
    const Notenwert* genau = nullptr;
    const Notenwert* schlicht = nullptr;
    for (const Notenwert& w : WERTE) {
        if (w.dauer == dauer) genau = &w;
        if (!schlicht && w.dauer <= dauer && w.punkte == 0 && !w.triole) schlicht = &w;
    }
    return genau ? *genau : schlicht ? *schlicht : WERTE[std::size(WERTE) - 1];
}

constexpr int LAENGSTER = 1344;  // the longest value's ticks

const Notenwert& erster_wert(int dauer) {
    static const std::vector<const Notenwert*> tabelle = [] {
        std::vector<const Notenwert*> t(LAENGSTER + 1);
        for (int d = 0; d <= LAENGSTER; ++d) t[static_cast<size_t>(d)] = &wert_suchen(d);
        return t;
    }();
    return dauer >= 0 && dauer <= LAENGSTER ? *tabelle[static_cast<size_t>(dauer)] : wert_suchen(dauer);
}

}  // namespace

std::vector<Notenwert> notenwerte(int dauer) {
    std::vector<Notenwert> werte;
    while (dauer > 0) {
        const Notenwert& w = erster_wert(dauer);
        werte.push_back(w);
        dauer -= w.dauer;
    }
    return werte;
}

Notensatz notensatz() {
    Notensatz s;
    s.titel = pc::utf8_from_cp437(titel_aus_cut());
    s.kennung = pc::utf8_from_cp437(signatur);
    s.tonart = tonart();
    s.taktfrei = taktfrei != 0;

    size_t ende = 0;
    while (melo[ende].hoehe != HOEHE_ENDE) ++ende;  // the compiler always closes melo with it
    // Which ties belong to a sounding note, and how much of its duration they are.
    std::vector<long> ziel(ende, -1);
    std::vector<int> gebunden(ende, 0);
    for (size_t a = 0; a < ende; ++a) {
        if (!std::strchr(melo[a].esac, '^')) continue;
        ziel[a] = bindebogen_ziel(a);
        if (ziel[a] >= 0) gebunden[static_cast<size_t>(ziel[a])] += melo[a].lang;
    }
    const auto schreibbar = [](const EsACnoten& e) { return e.hoehe < 200 && e.hoehe + 59 >= 0 && e.hoehe + 59 <= 127; };

    std::vector<int> offene_boegen(ende, 0);  // ties of a note still to come
    for (size_t a = 0; a < ende; ++a)
        if (ziel[a] >= 0) ++offene_boegen[static_cast<size_t>(ziel[a])];

    const std::vector<Metrum> metren = metren_der_zeile();
    const int tonika = tonika_stufe();
    s.takte.emplace_back();
    bool phrase_offen = false;
    size_t letzter_takt = 0, letzte_note = 0;  // the last note, which a phrase end closes
    bool hat_letzte = false;
    for (size_t a = 0; a < ende; ++a) {
        const EsACnoten& e = melo[a];
        const size_t z = static_cast<size_t>(ziel[a]);  // valid where ziel[a] >= 0
        Takt& takt = s.takte.back();
        Note n{};
        if (schreibbar(e)) {
            n = klingend(e, static_cast<int16_t>(e.lang - gebunden[a]), s.tonart, tonika);
            n.bogen_ein = offene_boegen[a] > 0;
        } else if (ziel[a] >= 0 && schreibbar(melo[z])) {
            n = klingend(melo[z], e.lang, s.tonart, tonika);
            n.bogen_aus = true;
            n.bogen_ein = --offene_boegen[z] > 0;
        } else if (e.hoehe == HOEHE_PAUSE || e.hoehe < 200) {
            n = pause(e.lang);  // a pitch beyond MIDI's range keeps its time as silence, as in the MIDI file
        } else {
            if (e.esac[0] == ' ' && takt.dauer > 0) s.takte.emplace_back();
            if (e.esac[0] == 'E' && hat_letzte) {
                s.takte[letzter_takt].noten[letzte_note].phrase_ende = true;
                phrase_offen = hat_letzte = false;
            }
            // A line of the melody ends its bar where the bar has filled a meter by then;
            // else the bar goes on in the next line (a phrase that ends before the bar
            // line, the next one's upbeat completing the bar).
            if (e.esac[0] == 'E' && !s.taktfrei &&
                std::any_of(metren.begin(), metren.end(), [&](const Metrum& m) { return m.dauer() == takt.dauer; }))
                s.takte.emplace_back();
            continue;
        }
        if (n.dauer <= 0) continue;
        if (!n.pause && !phrase_offen) n.phrase_anfang = phrase_offen = true;
        takt.noten.push_back(n);
        takt.dauer += n.dauer;
        if (!n.pause) {
            letzter_takt = s.takte.size() - 1;
            letzte_note = takt.noten.size() - 1;
            hat_letzte = true;
        }
    }
    if (s.takte.back().noten.empty() && s.takte.size() > 1) s.takte.pop_back();
    takte_einteilen(s.takte, s.taktfrei);
    const Takt& erster = s.takte[0];
    s.auftakt = s.takte.size() > 1 && erster.nenner > 0 && erster.dauer < erster.zaehler * (GANZE / erster.nenner);
    return s;
}

namespace {

// Eighths, 16ths, 32nds and 64ths: of the types of WERTE, the ones that begin so.
bool balkenfaehig(const Einheit& e) {
    const char c = e.wert.typ[0];
    return !e.note->pause && (c == 'e' || c == '1' || c == '3' || c == '6');
}

// Eighths and shorter are beamed beat by beat: a dotted quarter in compound meters
// (6/8, 9/8, 12/8, 3/8), else a quarter.
int schlag(const Takt& t) {
    if (t.nenner == 8 && t.zaehler % 3 == 0) return 36;
    if (t.nenner == 16 && t.zaehler % 3 == 0) return 18;
    return 24;
}

}  // namespace

std::vector<Einheit> einheiten(const Takt& t, bool auftakt) {
    std::vector<Einheit> ein;
    int zeit = auftakt && t.nenner ? t.zaehler * (96 / t.nenner) - t.dauer : 0;
    ein.reserve(t.noten.size() + 4);
    for (const Note& n : t.noten) {
        // The values of notenwerte(n.dauer), one after the other.
        for (int rest = n.dauer, k = 0; rest > 0; ++k) {
            const Notenwert& w = erster_wert(rest);
            rest -= w.dauer;
            const bool erster = k == 0, letzter = rest <= 0;
            ein.push_back({&n, w, !n.pause && (n.bogen_aus || !erster), !n.pause && (n.bogen_ein || !letzter),
                           erster && n.phrase_anfang, letzter && n.phrase_ende, zeit, nullptr, 0, false});
            zeit += w.dauer;
        }
    }
    const int s = schlag(t);
    for (size_t a = 0; a < ein.size();) {
        size_t b = a;
        while (b < ein.size() && balkenfaehig(ein[b]) && ein[b].beginn / s == ein[a].beginn / s) ++b;
        if (b - a >= 2) {
            for (size_t k = a; k < b; ++k) ein[k].balken = k == a ? "begin" : k + 1 == b ? "end" : "continue";
        }
        a = b > a ? b : a + 1;
    }
    // A bracket of triplet values closes where they have filled twice the plain value of
    // its first (three triplet eighths, a quarter), or where the run of them ends.
    for (size_t a = 0; a < ein.size();) {
        size_t b = a;
        int zusammen = 0;
        while (b < ein.size() && ein[b].wert.triole && (b == a || zusammen % (3 * ein[a].wert.dauer) != 0))
            zusammen += ein[b++].wert.dauer;
        if (b > a) {
            ein[a].tuplet = static_cast<int>(b - a);
            ein[b - 1].tuplet_end = true;
        }
        a = b > a ? b : a + 1;
    }
    return ein;
}

BarAccidentals::BarAccidentals(const Tonart& key) {
    const int quinten = key.bekannt ? key.quinten : 0;
    for (int i = 0; i < quinten && i < 7; ++i) key_["FCGDAEB"[i]] = 1;
    for (int i = 0; i < -quinten && i < 7; ++i) key_["BEADGCF"[i]] = -1;
}

void BarAccidentals::new_bar() {
    shown_.clear();
    step_.clear();
}

Accidental BarAccidentals::sign(const Note& n) {
    const std::string ort = std::string(1, n.stufe) + std::to_string(n.oktave);
    const auto gezeigt = shown_.find(ort);
    const auto vorzeichen = key_.find(n.stufe);
    const int gilt = gezeigt != shown_.end() ? gezeigt->second : vorzeichen != key_.end() ? vorzeichen->second : 0;
    const auto stufe = step_.find(n.stufe);
    const bool vorsicht = stufe != step_.end() && stufe->second != n.alter;
    shown_[ort] = n.alter;
    step_[n.stufe] = n.alter;
    return gilt != n.alter ? Accidental::needed : vorsicht ? Accidental::cautionary : Accidental::none;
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

