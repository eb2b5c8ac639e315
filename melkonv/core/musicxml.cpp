// The MusicXML writer (3.1, partwise), one part, one voice.
//
// The signature is the work number, the title the work and movement title. Durations are
// in ticks (24 divisions to the quarter note). A phrase end is a breath mark on its last
// note. Accidentals are printed where the key signature and the notes before in the bar
// do not already give the pitch, as a reader of the score expects; a cautionary one where
// the same step stood otherwise altered in another octave of the bar, since readers (and
// engravers) often carry that sign over.
#include "melkonv/core/musicxml.h"

#include <string>

#include "melkonv/core/display.h"
#include "melkonv/core/files.h"
#include "melkonv/core/notation.h"
#include "melkonv/core/zustand.h"

namespace {

std::string seiten;  // the text of a file between two writes, its storage kept from song to song

const char* vorzeichen_name(int alter) {
    switch (alter) {
        case 2: return "double-sharp";
        case 1: return "sharp";
        case 0: return "natural";
        case -1: return "flat";
        default: return "flat-flat";
    }
}

struct Schreiber {
    std::string& d;
    BarAccidentals vorzeichen;

    void note(const Einheit& e) {
        const Note& n = *e.note;
        const Notenwert& w = e.wert();
        const bool aus = e.aus(), ein = e.ein();
        d += "      <note>\n";
        if (n.pause()) {
            d += "        <rest/>\n";
        } else {
            d += "        <pitch><step>";
            d += n.stufe;
            d += "</step>";
            if (n.alter) {
                d += "<alter>";
                append_number(d, n.alter);
                d += "</alter>";
            }
            d += "<octave>";
            append_number(d, n.oktave);
            d += "</octave></pitch>\n";
        }
        d += "        <duration>";
        append_number(d, w.dauer);
        d += "</duration>\n";
        if (aus) d += "        <tie type=\"stop\"/>\n";
        if (ein) d += "        <tie type=\"start\"/>\n";
        d += "        <voice>1</voice>\n        <type>";
        d += w.typ;
        d += "</type>\n";
        for (int i = 0; i < w.punkte; ++i) d += "        <dot/>\n";
        if (!n.pause()) {
            const Accidental zeichen = vorzeichen.sign(n);
            if (zeichen != Accidental::none && !aus) {
                d += zeichen == Accidental::needed ? "        <accidental>" : "        <accidental cautionary=\"yes\">";
                d += vorzeichen_name(n.alter);
                d += "</accidental>\n";
            }
        }
        if (w.triole) d += "        <time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes></time-modification>\n";
        if (e.balken() != Beam::none) {
            d += "        <beam number=\"1\">";
            d += beam_name(e.balken());
            d += "</beam>\n";
        }
        if (aus || ein || e.tuplet || e.tuplet_end() || e.phrase_ende()) {
            d += "        <notations>\n";
            if (aus) d += "          <tied type=\"stop\"/>\n";
            if (ein) d += "          <tied type=\"start\"/>\n";
            if (e.tuplet) d += "          <tuplet type=\"start\" bracket=\"yes\"/>\n";
            if (e.tuplet_end()) d += "          <tuplet type=\"stop\"/>\n";
            if (e.phrase_ende()) d += "          <articulations><breath-mark/></articulations>\n";
            d += "        </notations>\n";
        }
        d += "      </note>\n";
    }
};

void attribute(Schreiber& s, const Notensatz& satz, const Takt& t, bool erster) {
    std::string a;
    if (erster) a += "        <divisions>24</divisions>\n";
    if (erster && satz.tonart.bekannt)
        a += "        <key><fifths>" + std::to_string(satz.tonart.quinten) + "</fifths><mode>" +
             (satz.tonart.moll ? "minor" : "major") + "</mode></key>\n";
    if (erster && satz.taktfrei) a += "        <time><senza-misura/></time>\n";
    else if (t.taktwechsel && t.nenner)
        a += "        <time><beats>" + std::to_string(t.zaehler) + "</beats><beat-type>" + std::to_string(t.nenner) +
             "</beat-type></time>\n";
    if (erster) a += "        <clef><sign>G</sign><line>2</line></clef>\n";
    if (!a.empty()) s.d += "      <attributes>\n" + a + "      </attributes>\n";
}

// The document into d; with a stream, the text goes into it as it grows, else it is left in d.
bool bauen(const Notensatz& satz, FILE* f, std::string& d) {
    Schreiber s{d, BarAccidentals(satz.tonart)};
    s.d +=
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
        "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 3.1 Partwise//EN\" "
        "\"http://www.musicxml.org/dtds/partwise.dtd\">\n"
        "<score-partwise version=\"3.1\">\n"
        "  <work>\n    <work-number>" + xml_text(satz.kennung) + "</work-number>\n    <work-title>" +
        xml_text(satz.titel) + "</work-title>\n  </work>\n"
        "  <movement-title>" + xml_text(satz.titel) + "</movement-title>\n"
        "  <part-list>\n    <score-part id=\"P1\"><part-name>Melodie</part-name></score-part>\n  </part-list>\n"
        "  <part id=\"P1\">\n";
    int nummer = satz.auftakt ? 0 : 1;
    Einheiten einheiten(satz);
    for (size_t i = 0; i < satz.takte.size(); ++i, ++nummer) {
        const Takt& t = satz.takte[i];
        s.d += "    <measure number=\"";
        append_number(s.d, nummer);
        s.d += i == 0 && satz.auftakt ? "\" implicit=\"yes\">\n" : "\">\n";
        attribute(s, satz, t, i == 0);
        s.vorzeichen.new_bar();
        for (const Einheit& e : einheiten(i)) s.note(e);
        if (i + 1 == satz.takte.size())
            s.d += "      <barline location=\"right\"><bar-style>light-heavy</bar-style></barline>\n";
        s.d += "    </measure>\n";
        if (!text_weiter(s.d, f)) return false;
    }
    s.d += "  </part>\n</score-partwise>\n";
    return text_weiter(s.d, f, true);
}

}  // namespace

bool musicxml_schreiben(const Notensatz& satz, FILE* f) {
    seiten.clear();
    return bauen(satz, f, seiten);
}

std::string musicxml_text() {
    const Notensatz& satz = notensatz();
    std::string text;
    bauen(satz, nullptr, text);
    return text;
}

int16_t xmlconvert() {
    const Notensatz& satz = notensatz();
    ausgabename(signatur, sizeof signatur, ".musicxml");
    anzeige_fortschritt(signatur);
    return datei_ersetzen(signatur, [&](FILE* f) { return musicxml_schreiben(satz, f); }) ? XML_GESCHRIEBEN
                                                                                           : XML_NICHT_ERSTELLT;
}
