// Small readers of **kern, MusicXML and MIDI for the notation tests.
#include "notation_reader.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

namespace {

// Scans scores for the patterns it needs instead of parsing them in full. The kern and XML readers
// both give a list of Zeichen, which bedeutung prints as text and toene turns into joined notes
// with onsets. The MIDI reader goes straight from bytes to that same Ton form, so the results can
// be compared. XML durations and MIDI delta times are taken over unscaled, so they must already
// count 24 ticks to the quarter. The table gives semitones above C, which is why A and B hold 9
// and 11.
const int NATUERLICH[] = {9, 11, 0, 2, 4, 5, 7};  // A to G

// The note's MIDI number and its written name.
void tonhoehe(Zeichen& z, char stufe, int alter, int oktave) {
    // F#4 gives 12 * 5 + 5 + 1 = 66. The octave belongs to the letter, so Cb4 is 59 and keeps the
    // 4 in its name.
    z.taste = 12 * (oktave + 1) + NATUERLICH[stufe - 'A'] + alter;
    z.name = std::string(1, stufe) + std::string(alter > 0 ? alter : 0, '#') + std::string(alter < 0 ? -alter : 0, 'b') +
             std::to_string(oktave);
}

// Takes the token's first run of digits as a fraction of a whole note of 96 ticks, then applies an
// optional "%" factor and the dots.
int kern_dauer(const std::string& t) {
    size_t i = 0;
    while (i < t.size() && (t[i] < '0' || t[i] > '9')) ++i;
    size_t j = i;
    while (j < t.size() && t[j] >= '0' && t[j] <= '9') ++j;
    const std::string zahl = t.substr(i, j - i);
    int dauer;
    // Zeros stand for two, four and eight whole notes and cannot go through the division below.
    if (zahl == "0") dauer = 192;
    else if (zahl == "00") dauer = 384;
    else if (zahl == "000") dauer = 768;
    else dauer = 96 / std::atoi(zahl.c_str());
    if (j < t.size() && t[j] == '%') {
        size_t k = j + 1;
        // Multiplying first loses less to truncation: "9%8" gives 768 / 9 = 85, where 96 / 9 * 8
        // would give 80.
        dauer = 96 * std::atoi(t.c_str() + k) / std::atoi(zahl.c_str());
        while (k < t.size() && t[k] >= '0' && t[k] <= '9') ++k;
        j = k;
    }
    int teil = dauer;
    while (j < t.size() && t[j] == '.') {
        // Each dot adds half of what the one before added: "4.." is 24 + 12 + 6 = 42.
        teil /= 2;
        dauer += teil;
        ++j;
    }
    return dauer;
}

// Returns what stands between the first opening tag in von to bis and its closing tag, or "" if
// none opens there. Tags with attributes are not matched.
std::string file_text(const std::string& xml, const std::string& tag, size_t von, size_t bis) {
    const size_t a = xml.find("<" + tag + ">", von);
    if (a == std::string::npos || a >= bis) return "";
    const size_t b = xml.find("</" + tag + ">", a);
    return xml.substr(a + tag.size() + 2, b - a - tag.size() - 2);
}

uint32_t vlq(const std::string& d, size_t& i) {
    uint32_t w = 0;
    unsigned char c;
    do {
        // Seven bits a byte, high bit set while more follow: 81 48 (hex) gives 128 + 72 = 200. i
        // ends up behind the last byte read.
        c = static_cast<unsigned char>(d[i++]);
        w = (w << 7) | (c & 0x7F);
    } while (c & 0x80);
    return w;
}

}  // namespace

std::vector<Zeichen> kern_lesen(const std::string& kern) {
    std::vector<Zeichen> z;
    std::istringstream zeilen(kern);
    std::string t;
    while (std::getline(zeilen, t)) {
        if (t.empty() || t[0] == '!') continue;
        if (t[0] == '=') {
            // These two marks stand at the outer edges of the piece. Leaving them out keeps bar
            // lines between bars only, as in xml_lesen.
            if (t != "=1-" && t != "==") z.push_back({Zeichen::TAKTSTRICH, 0, 0, false, "", ""});
            continue;
        }
        // The check of the third character keeps tempo records such as "*MM120" out.
        if (t.rfind("*M", 0) == 0 && t.size() > 2 && (t[2] == 'X' || (t[2] >= '0' && t[2] <= '9'))) {
            z.push_back({Zeichen::TAKTART, 0, 0, false, t[2] == 'X' ? "free" : t.substr(2), ""});
            continue;
        }
        if (t[0] == '*') continue;
        Zeichen n{t.find('r') != std::string::npos ? Zeichen::PAUSE : Zeichen::NOTE, 0, 0, false, "", ""};
        n.dauer = kern_dauer(t);
        if (n.art == Zeichen::NOTE) {
            size_t i = t.find_first_of("abcdefgABCDEFG");
            const char b = t[i];
            size_t anzahl = 0;
            while (i < t.size() && t[i] == b) ++anzahl, ++i;
            int alter = 0;
            for (; i < t.size() && (t[i] == '#' || t[i] == '-'); ++i) alter += t[i] == '#' ? 1 : -1;
            const bool klein = b >= 'a';
            // Repeating the letter moves away from middle C: "c" is octave 4 and "cc" 5, "C" is 3
            // and "CC" 2.
            tonhoehe(n, static_cast<char>(klein ? b - 'a' + 'A' : b), alter,
                     klein ? 3 + static_cast<int>(anzahl) : 4 - static_cast<int>(anzahl));
            // "[" opens a tie and "_" carries it on; "]" closes it, so that note is not tied
            // onward.
            n.bogen_ein = t.find('[') != std::string::npos || t.find('_') != std::string::npos;
        }
        z.push_back(n);
    }
    return z;
}

std::vector<Zeichen> xml_lesen(const std::string& xml) {
    std::vector<Zeichen> z;
    size_t takt = xml.find("<measure");
    bool erster = true;
    while (takt != std::string::npos) {
        const size_t ende = xml.find("</measure>", takt);
        if (!erster) z.push_back({Zeichen::TAKTSTRICH, 0, 0, false, "", ""});
        erster = false;
        const size_t zeit = xml.find("<time", takt);
        // A time signature found past this measure's end belongs to a later one.
        if (zeit < ende) {
            const bool frei = xml.find("<senza-misura/>", zeit) < xml.find("</time>", zeit);
            z.push_back({Zeichen::TAKTART, 0, 0, false,
                         frei ? "free" : file_text(xml, "beats", zeit, ende) + "/" + file_text(xml, "beat-type", zeit, ende), ""});
        }
        for (size_t n = xml.find("<note>", takt); n < ende; n = xml.find("<note>", n + 1)) {
            const size_t e = xml.find("</note>", n);
            // Comparing with e keeps the rest of a later note from counting for this one.
            Zeichen s{xml.find("<rest/>", n) < e ? Zeichen::PAUSE : Zeichen::NOTE, 0, 0, false, "", ""};
            s.dauer = std::atoi(file_text(xml, "duration", n, e).c_str());
            if (s.art == Zeichen::NOTE) {
                // Without an alter element the text is empty and atoi makes it 0, a natural.
                const std::string alter = file_text(xml, "alter", n, e);
                tonhoehe(s, file_text(xml, "step", n, e)[0], std::atoi(alter.c_str()),
                         std::atoi(file_text(xml, "octave", n, e).c_str()));
                s.bogen_ein = xml.find("<tie type=\"start\"/>", n) < e;
            }
            z.push_back(s);
        }
        takt = xml.find("<measure", ende);
    }
    return z;
}

std::string bedeutung(const std::vector<Zeichen>& z) {
    std::string d;
    for (const Zeichen& s : z) {
        if (!d.empty()) d += ' ';
        switch (s.art) {
            case Zeichen::TAKTSTRICH: d += "|"; break;
            case Zeichen::TAKTART: d += "[" + s.taktart + "]"; break;
            case Zeichen::PAUSE: d += "r:" + std::to_string(s.dauer); break;
            case Zeichen::NOTE: d += s.name + ":" + std::to_string(s.dauer) + (s.bogen_ein ? "-" : ""); break;
        }
    }
    return d;
}

std::vector<Ton> toene(const std::vector<Zeichen>& z) {
    std::vector<Ton> t;
    int zeit = 0;
    bool gebunden = false;
    for (const Zeichen& s : z) {
        if (s.art == Zeichen::NOTE) {
            // Only the length grows; pitch and onset stay those of the first note. Bar lines leave
            // gebunden alone, so "C4:48- | C4:24" becomes one note of 72.
            if (gebunden) t.back().dauer += s.dauer;
            else t.push_back({s.taste, zeit, s.dauer});
            gebunden = s.bogen_ein;
        }
        if (s.art == Zeichen::NOTE || s.art == Zeichen::PAUSE) zeit += s.dauer;
    }
    // Drops the silence before the first note, so a leading rest makes no difference.
    const int erster = t.empty() ? 0 : t.front().beginn;
    for (Ton& x : t) x.beginn -= erster;
    return t;
}

std::vector<Ton> midi_toene(const std::string& smf) {
    std::vector<Ton> t;
    // The file header takes 14 bytes and the first track's own header 8, so the search starts
    // behind the first "MTrk" and finds the second.
    const size_t spur = smf.find("MTrk", 14 + 8);
    size_t i = spur + 8;
    int zeit = 0;
    std::map<int, size_t> klingt;
    while (i < smf.size()) {
        zeit += static_cast<int>(vlq(smf, i));
        const unsigned char status = static_cast<unsigned char>(smf[i]);
        // The first meta event behind the notes ends the reading.
        if (status == 0xFF) break;
        const int k = static_cast<unsigned char>(smf[i + 1]);
        const int v = static_cast<unsigned char>(smf[i + 2]);
        // Expects three bytes per event: status, key, velocity. The status must be written out
        // each time.
        i += 3;
        if (v > 0) {
            // Remembers where this key's latest note sits in t, so that the event with velocity 0
            // can set its length.
            klingt[k] = t.size();
            t.push_back({k, zeit, 0});
        } else {
            t[klingt[k]].dauer = zeit - t[klingt[k]].beginn;
        }
    }
    const int erster = t.empty() ? 0 : t.front().beginn;
    for (Ton& x : t) x.beginn -= erster;
    return t;
}
