// The MEI writer (5.0, common music notation), one staff, one layer.
//
// The signature is the work's identifier, the title the file's and the work's. Notes carry
// their written accidental (@accid) where MusicXML prints one, and else the sounding one
// (@accid.ges) wherever the note is altered, since readers do not apply the key signature
// to the sound themselves. Ties are @tie, phrases <phrase> from their first note to their
// last, placed in the bar where they begin; a phrase of one note has none, as a phrase
// cannot begin and end on the same note. A triplet run is a <tuplet>, beams are
// <beam>; where a beam and a tuplet cross, the beam is left out, as the two must nest. A
// meter change is a <scoreDef> before its bar, free meter no meter at all; a bar that does
// not fill its meter (an upbeat) is marked metcon="false".
#include "melkonv/core/mei.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "melkonv/core/display.h"
#include "melkonv/core/files.h"
#include "melkonv/core/notation.h"
#include "melkonv/core/zustand.h"

namespace {

constexpr int WHOLE = 96;  // ticks of a whole note
const char NAMESPACE[] = "xmlns=\"http://www.music-encoding.org/ns/mei\" meiversion=\"5.0\"";
const char DECLARATION[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<?xml-model href=\"https://music-encoding.org/schema/5.0/mei-CMN.rng\" type=\"application/xml\" "
    "schematypens=\"http://relaxng.org/ns/structure/1.0\"?>\n";

// The types of WERTE differ in their first letters.
const char* duration(const Notenwert& w) {
    switch (w.typ[0]) {
        case 'm': return "maxima";
        case 'l': return "long";
        case 'b': return "breve";
        case 'w': return "1";
        case 'h': return "2";
        case 'e': return "8";
        case '1': return "16";
        case '3': return "32";
        case '6': return "64";
        default: return "4";
    }
}

const char* written_accid(int alter) {
    static const char* const A[] = {"ff", "f", "n", "s", "x"};
    return A[alter + 2];
}
const char* sounding_accid(int alter) {
    static const char* const A[] = {"ff", "f", "n", "s", "ss"};
    return A[alter + 2];
}

std::string key_signature(const Tonart& t) {
    if (!t.bekannt) return "";
    const std::string sig = t.quinten == 0 ? "0" : t.quinten > 0 ? std::to_string(t.quinten) + "s"
                                                                   : std::to_string(-t.quinten) + "f";
    std::string k = "<keySig sig=\"" + sig + "\" pname=\"" + static_cast<char>(t.tonika - 'A' + 'a') + "\"";
    if (t.tonika_alter) k += std::string(" accid=\"") + written_accid(t.tonika_alter) + "\"";
    return k + " mode=\"" + (t.moll ? "minor" : "major") + "\"/>";
}

void meter(std::string& d, const Takt& t) {
    d += "<meterSig count=\"";
    append_number(d, t.zaehler);
    d += "\" unit=\"";
    append_number(d, t.nenner);
    d += "\"/>";
}

// A beam or a tuplet over the values [from, to) of a bar.
struct Group {
    size_t from, to;
    const char *open, *close;
};

// What the writer keeps from bar to bar and song to song, for its storage: the text of
// each bar and the phrases placed in it (a bar's phrases are known only where they end),
// the groups of the bar being written and those of them open.
struct Storage {
    std::vector<std::string> bars, controls;
    std::vector<Group> tuplets, groups;
    std::vector<const Group*> open;
};
Storage store;

// The groups of a bar into store.groups, outer ones first; a beam that crosses a tuplet is
// left out.
void groups(std::span<const Einheit> units) {
    std::vector<Group>& tuplets = store.tuplets;
    std::vector<Group>& all = store.groups;
    tuplets.clear();
    for (size_t k = 0; k < units.size(); ++k)
        if (units[k].tuplet)
            tuplets.push_back({k, k + static_cast<size_t>(units[k].tuplet), "<tuplet num=\"3\" numbase=\"2\">", "</tuplet>"});
    all = tuplets;
    for (size_t k = 0; k < units.size(); ++k) {
        if (units[k].balken() != Beam::begin) continue;
        size_t end = k + 1;
        while (end < units.size() && units[end - 1].balken() != Beam::end) ++end;
        const bool crosses = std::any_of(tuplets.begin(), tuplets.end(), [&](const Group& t) {
            const bool apart = end <= t.from || t.to <= k;
            const bool nested = (t.from <= k && end <= t.to) || (k <= t.from && t.to <= end);
            return !apart && !nested;
        });
        if (!crosses) all.push_back({k, end, "<beam>", "</beam>"});
    }
    // Of two groups with the same values, the tuplet (pushed first) stays outside.
    std::stable_sort(all.begin(), all.end(),
                     [](const Group& a, const Group& b) { return a.from != b.from ? a.from < b.from : a.to > b.to; });
}

struct Writer {
    std::string prefix;  // of the ids
    int next_id = 0;
    std::string phrase_start;  // id of the open phrase's first note
    size_t phrase_bar = 0;

    std::string id() {
        std::string i = prefix;
        i += 'n';
        append_number(i, ++next_id);
        return i;
    }

    // The note or rest of value e appended to d.
    void element(std::string& d, const Einheit& e, BarAccidentals& accidentals, std::vector<std::string>& controls,
                 size_t bar) {
        const Note& n = *e.note;
        const std::string i = id();
        d += n.pause() ? "<rest xml:id=\"" : "<note xml:id=\"";
        d += i;
        d += '"';
        if (!n.pause()) {
            d += " pname=\"";
            d += static_cast<char>(n.stufe - 'A' + 'a');
            d += "\" oct=\"";
            append_number(d, n.oktave);
            d += '"';
        }
        d += " dur=\"";
        d += duration(e.wert());
        d += '"';
        if (e.wert().punkte) {
            d += " dots=\"";
            append_number(d, e.wert().punkte);
            d += '"';
        }
        if (!n.pause()) {
            const Accidental sign = accidentals.sign(n);
            if (sign != Accidental::none && !e.aus()) {
                d += " accid=\"";
                d += written_accid(n.alter);
                d += '"';
            } else if (n.alter || sign != Accidental::none) {
                d += " accid.ges=\"";
                d += sounding_accid(n.alter);
                d += '"';
            }
            if (e.aus() || e.ein()) {
                d += " tie=\"";
                d += e.aus() && e.ein() ? "m" : e.ein() ? "i" : "t";
                d += '"';
            }
        }
        if (e.phrase_anfang()) {
            phrase_start = i;
            phrase_bar = bar;
        }
        if (e.phrase_ende() && !phrase_start.empty() && phrase_start != i) {
            controls[phrase_bar] += "              <phrase startid=\"#" + phrase_start + "\" endid=\"#" + i + "\"/>\n";
            phrase_start.clear();
        }
        d += "/>";
    }
};

// The <mei> element of the current song appended to d.
void mei(bool in_corpus, std::string& d) {
    const Notensatz& s = notensatz();
    Writer w;
    if (in_corpus) w.prefix = "s" + std::to_string(melno);
    const std::string title = xml_text(s.titel);
    d += std::string("<mei") + (in_corpus ? " meiversion=\"5.0\"" : std::string(" ") + NAMESPACE) + ">\n" +
         "  <meiHead>\n    <fileDesc>\n      <titleStmt><title>" + title +
         "</title></titleStmt>\n      <pubStmt/>\n    </fileDesc>\n"
         "    <workList>\n      <work><identifier>" + xml_text(s.kennung) + "</identifier><title>" + title +
         "</title></work>\n    </workList>\n  </meiHead>\n"
         "  <music>\n    <body>\n      <mdiv>\n        <score>\n";
    const Takt& first = s.takte[0];
    const std::string key = key_signature(s.tonart);
    d += "          <scoreDef>\n";
    if (!key.empty()) {
        d += "            ";
        d += key;
        d += '\n';
    }
    if (first.nenner) {
        d += "            ";
        meter(d, first);
        d += '\n';
    }
    d += "            <staffGrp>\n              <staffDef n=\"1\" lines=\"5\" clef.shape=\"G\" clef.line=\"2\"/>\n"
         "            </staffGrp>\n          </scoreDef>\n          <section>\n";

    std::vector<std::string>& bars = store.bars;
    std::vector<std::string>& controls = store.controls;
    if (bars.size() < s.takte.size()) {
        bars.resize(s.takte.size());
        controls.resize(s.takte.size());
    }
    for (size_t i = 0; i < s.takte.size(); ++i) {
        bars[i].clear();
        controls[i].clear();
    }
    BarAccidentals accidentals(s.tonart);
    int number = s.auftakt ? 0 : 1;
    Einheiten einheiten(s);
    for (size_t i = 0; i < s.takte.size(); ++i, ++number) {
        const Takt& t = s.takte[i];
        std::string& b = bars[i];
        if (i > 0 && t.taktwechsel && t.nenner) {
            b += "            <scoreDef>";
            meter(b, t);
            b += "</scoreDef>\n";
        }
        const bool full = !t.nenner || t.dauer == t.zaehler * (WHOLE / t.nenner);
        b += "            <measure n=\"";
        append_number(b, number);
        b += '"';
        if (!full) b += " metcon=\"false\"";
        if (i + 1 == s.takte.size()) b += " right=\"end\"";
        b += ">\n              <staff n=\"1\">\n                <layer n=\"1\">\n";
        accidentals.new_bar();
        const std::span<const Einheit> units = einheiten(i);
        groups(units);
        const std::vector<Group>& gs = store.groups;
        std::vector<const Group*>& open = store.open;
        open.clear();
        size_t g = 0;
        for (size_t k = 0; k < units.size(); ++k) {
            for (; g < gs.size() && gs[g].from == k; ++g) {
                b.append(18 + 2 * open.size(), ' ');
                b += gs[g].open;
                b += '\n';
                open.push_back(&gs[g]);
            }
            b.append(18 + 2 * open.size(), ' ');
            w.element(b, units[k], accidentals, controls, i);
            b += '\n';
            while (!open.empty() && open.back()->to == k + 1) {
                b.append(16 + 2 * open.size(), ' ');
                b += open.back()->close;
                b += '\n';
                open.pop_back();
            }
        }
        b += "                </layer>\n              </staff>\n";
    }
    for (size_t i = 0; i < s.takte.size(); ++i) {
        d += bars[i];
        d += controls[i];
        d += "            </measure>\n";
    }
    d += "          </section>\n        </score>\n      </mdiv>\n    </body>\n  </music>\n</mei>\n";
}

}  // namespace

const char MEI_CORPUS_END[] = "</meiCorpus>\n";

std::string mei_text() {
    std::string d = DECLARATION;
    mei(false, d);
    return d;
}

void mei_element(std::string& d) { mei(true, d); }

std::string mei_corpus_head(const std::string& title) {
    return DECLARATION + std::string("<meiCorpus ") + NAMESPACE + ">\n  <meiHead>\n    <fileDesc>\n      <titleStmt><title>" +
           xml_text(title) + "</title></titleStmt>\n      <pubStmt/>\n    </fileDesc>\n  </meiHead>\n";
}

int16_t meiconvert() {
    const std::string d = mei_text();
    ausgabename(signatur, sizeof signatur, ".mei");
    anzeige_fortschritt(signatur);
    return inhalt_ersetzen(signatur, d) ? MEI_WRITTEN : MEI_NOT_CREATED;
}
