// The ABC 2.1 writer, one voice, written so that abcMIDI reads it without a warning.
//
// X: is the song's number in its collection, T: the title, N: the signature. The unit
// length is an eighth for every song (L:1/8), as in folk-song books; a value is a multiple
// or a fraction of it ("c2", "c/2", "c3/2"). A run of triplet values is one tuplet: "(3" for
// three, "(3:2:n" for n. Eighths and shorter beamed in the other writers stand together
// without a space. A phrase ends a line (after the bar line when it ends the bar); a line
// grown long without one goes on after a "\" at its end. A bar whose length its meter does
// not have (other than an upbeat and a short last bar) is written in a meter of its own
// length ("[M:5/8]"), the meter of the bars after it set again, as abcMIDI checks every
// bar; free meter is M:none. Accidentals as MusicXML has them, and on a tied note in a
// new bar too, where the tie alone would leave abcMIDI the key's pitch.
#include "melkonv/core/abc.h"

#include <numeric>
#include <string>

#include "melkonv/core/display.h"
#include "melkonv/core/files.h"
#include "melkonv/core/notation.h"
#include "melkonv/core/zustand.h"

namespace {

constexpr int WHOLE = 96;            // ticks of a whole note
constexpr int UNIT = 12;             // ticks of the unit length, an eighth
constexpr size_t LONG_LINE = 100;    // characters after which a line goes on after a "\"

// Text of a header field: % would start a comment, \ a mnemonic, a control code ends the line.
std::string field_text(const std::string& t) {
    std::string d;
    for (char c : t) {
        if (c == '%' || c == '\\') d += '\\';
        d += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
    }
    return d;
}

std::string key_field(const Tonart& t) {
    static const char* const MAJOR[] = {"Cb", "Gb", "Db", "Ab", "Eb", "Bb", "F", "C",
                                        "G",  "D",  "A",  "E",  "B",  "F#", "C#"};
    static const char* const MINOR[] = {"Abm", "Ebm", "Bbm", "Fm", "Cm",  "Gm",  "Dm", "Am",
                                        "Em",  "Bm",  "F#m", "C#m", "G#m", "D#m", "A#m"};
    if (!t.bekannt || t.quinten < -7 || t.quinten > 7) return "K:none";
    return std::string("K:") + (t.moll ? MINOR : MAJOR)[t.quinten + 7];
}

std::string meter(int zaehler, int nenner) {
    return nenner ? std::to_string(zaehler) + "/" + std::to_string(nenner) : "none";
}

// The meter a bar is written in: its own, or, for a bar of another length, one of that
// length (in the meter's unit or a shorter power of two); unchanged where none is.
std::pair<int, int> written_meter(const Takt& t, bool exempt) {
    if (!t.nenner || exempt || t.dauer == t.zaehler * (WHOLE / t.nenner)) return {t.zaehler, t.nenner};
    for (int nenner = t.nenner; nenner <= 64; nenner *= 2)
        if (t.dauer * nenner % WHOLE == 0) return {t.dauer * nenner / WHOLE, nenner};
    return {t.zaehler, t.nenner};
}

// "c2", "c/2", "c3/2": a written value in units; a triplet value is written as the plain
// value it stands for.
std::string length(const Notenwert& w) {
    const int halves = w.triole ? w.dauer * 3 : w.dauer * 2;  // half ticks of the plain value
    const int g = std::gcd(halves, 2 * UNIT);
    const int p = halves / g, q = 2 * UNIT / g;
    if (q == 1) return p == 1 ? "" : std::to_string(p);
    return (p == 1 ? "" : std::to_string(p)) + "/" + std::to_string(q);
}

// C is middle C, c the octave above, c' the one above that, C, the one below.
std::string pitch(const Note& n, Accidental sign) {
    static const char* const SIGNS[] = {"__", "_", "=", "^", "^^"};
    std::string p = sign == Accidental::none ? "" : SIGNS[n.alter + 2];
    if (n.oktave >= 5) p += static_cast<char>(n.stufe - 'A' + 'a') + std::string(static_cast<size_t>(n.oktave - 5), '\'');
    else p += n.stufe + std::string(static_cast<size_t>(4 - n.oktave), ',');
    return p;
}

// The tune's body, one line at a time.
struct Lines {
    std::string text, line;

    void put(const std::string& token, bool joined) {
        if (!line.empty() && !joined) line += ' ';
        line += token;
    }
    void end_line() {
        if (!line.empty()) text += line + "\n";
        line.clear();
    }
};

}  // namespace

std::string abc_tune() {
    const Notensatz& s = notensatz();
    const Takt& first = s.takte[0];
    std::pair<int, int> in_force{first.zaehler, first.nenner};
    std::string d = "X:" + std::to_string(melno) + "\nT:" + field_text(s.titel) + "\nN:" + field_text(s.kennung) +
                    "\nM:" + meter(in_force.first, in_force.second) + "\nL:1/8\nQ:1/4=" + std::to_string(FFreq) +
                    "\n" + key_field(s.tonart) + "\n";
    Lines body;
    BarAccidentals accidentals(s.tonart);
    for (size_t i = 0; i < s.takte.size(); ++i) {
        const Takt& t = s.takte[i];
        const bool last = i + 1 == s.takte.size();
        const bool upbeat = i == 0 && s.auftakt;
        const auto m = written_meter(t, upbeat || (last && t.nenner && t.dauer < t.zaehler * (WHOLE / t.nenner)));
        if (m != in_force) body.put("[M:" + meter(m.first, m.second) + "]", false);
        in_force = m;
        accidentals.new_bar();
        bool phrase_ended = false;
        for (const Einheit& e : einheiten(s, i)) {
            if (phrase_ended) body.end_line();
            std::string token;
            if (e.tuplet) token = e.tuplet == 3 ? "(3" : "(3:2:" + std::to_string(e.tuplet);
            token += e.note->pause ? "z" : pitch(*e.note, accidentals.sign(*e.note));
            token += length(e.wert);
            if (e.ein) token += '-';
            const bool joined = e.balken && e.balken[0] != 'b';  // "continue" or "end"
            body.put(token, joined);
            phrase_ended = e.phrase_ende;
        }
        body.put(last ? "|]" : "|", false);
        if (phrase_ended || last) body.end_line();
        else if (body.line.size() > LONG_LINE) {
            body.put("\\", false);
            body.end_line();
        }
    }
    return d + body.text;
}

int16_t abcconvert() {
    const std::string d = ABC_VERSION_LINE + std::string("\n") + abc_tune();
    ausgabename(signatur, sizeof signatur, ".abc");
    anzeige_fortschritt(signatur);
    return inhalt_ersetzen(signatur, d) ? ABC_WRITTEN : ABC_NOT_CREATED;
}
