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
void length(std::string& d, const Notenwert& w) {
    const int halves = w.triole ? w.dauer * 3 : w.dauer * 2;  // half ticks of the plain value
    const int g = std::gcd(halves, 2 * UNIT);
    const int p = halves / g, q = 2 * UNIT / g;
    if (p != 1) append_number(d, p);
    if (q == 1) return;
    d += '/';
    append_number(d, q);
}

// C is middle C, c the octave above, c' the one above that, C, the one below.
void pitch(std::string& d, const Note& n, Accidental sign) {
    static const char* const SIGNS[] = {"__", "_", "=", "^", "^^"};
    if (sign != Accidental::none) d += SIGNS[n.alter + 2];
    if (n.oktave >= 5) {
        d += static_cast<char>(n.stufe - 'A' + 'a');
        d.append(static_cast<size_t>(n.oktave - 5), '\'');
    } else {
        d += n.stufe;
        d.append(static_cast<size_t>(4 - n.oktave), ',');
    }
}

// The tune's body, one line at a time, into the text.
struct Lines {
    std::string& text;
    size_t line = std::string::npos;  // where the line being written begins in text, if one is

    // Where the next token goes: after a space, unless it is joined to the one before.
    std::string& put(bool joined) {
        if (line == std::string::npos) line = text.size();
        else if (!joined) text += ' ';
        return text;
    }
    void put(const char* token, bool joined) { put(joined) += token; }
    size_t length() const { return line == std::string::npos ? 0 : text.size() - line; }
    void end_line() {
        if (line != std::string::npos) text += '\n';
        line = std::string::npos;
    }
};

}  // namespace

void abc_tune(std::string& d) {
    const Notensatz& s = notensatz();
    const Takt& first = s.takte[0];
    std::pair<int, int> in_force{first.zaehler, first.nenner};
    d += "X:" + std::to_string(melno) + "\nT:" + field_text(s.titel) + "\nN:" + field_text(s.kennung) +
         "\nM:" + meter(in_force.first, in_force.second) + "\nL:1/8\nQ:1/4=" + std::to_string(FFreq) + "\n" +
         key_field(s.tonart) + "\n";
    Lines body{d};
    BarAccidentals accidentals(s.tonart);
    Einheiten einheiten(s);
    for (size_t i = 0; i < s.takte.size(); ++i) {
        const Takt& t = s.takte[i];
        const bool last = i + 1 == s.takte.size();
        const bool upbeat = i == 0 && s.auftakt;
        const auto m = written_meter(t, upbeat || (last && t.nenner && t.dauer < t.zaehler * (WHOLE / t.nenner)));
        if (m != in_force) body.put(false) += "[M:" + meter(m.first, m.second) + "]";
        in_force = m;
        accidentals.new_bar();
        bool phrase_ended = false;
        for (const Einheit& e : einheiten(i)) {
            if (phrase_ended) body.end_line();
            const bool joined = e.balken() == Beam::continued || e.balken() == Beam::end;
            std::string& token = body.put(joined);
            if (e.tuplet == 3) token += "(3";
            else if (e.tuplet) {
                token += "(3:2:";
                append_number(token, e.tuplet);
            }
            if (e.note->pause()) token += 'z';
            else pitch(token, *e.note, accidentals.sign(*e.note));
            length(token, e.wert());
            if (e.ein()) token += '-';
            phrase_ended = e.phrase_ende();
        }
        body.put(last ? "|]" : "|", false);
        if (phrase_ended || last) body.end_line();
        else if (body.length() > LONG_LINE) {
            body.put("\\", false);
            body.end_line();
        }
    }
}

std::string abc_tune() {
    std::string d;
    abc_tune(d);
    return d;
}

int16_t abcconvert() {
    std::string d = ABC_VERSION_LINE + std::string("\n");
    abc_tune(d);
    ausgabename(signatur, sizeof signatur, ".abc");
    anzeige_fortschritt(signatur);
    return inhalt_ersetzen(signatur, d) ? ABC_WRITTEN : ABC_NOT_CREATED;
}
