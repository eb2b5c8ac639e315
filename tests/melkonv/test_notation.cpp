// The notation writers: small songs with every construct of the melody text, read back as
// a reader of the score would, and the whole sample collection against its MIDI files
// (**kern and MusicXML here; ABC and MEI through abcMIDI and Verovio in tests/notation).
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "helpers.h"
#include "melkonv/core/melcore.h"
#include "melkonv/core/notation.h"
#include "notation_reader.h"

namespace {

const std::string DATEN = MELODIE_TESTDATEN;

class Notation : public Arbeitsordner {
protected:
    // Loads the only song of a collection made of a key line and a melody record.
    void lade(const std::string& key_zeile, const std::string& mel) {
        std::strcpy(dateiname, schreibe("T.QVL", crlf("CUT[Probe]\n" + key_zeile + "\nMEL[" + mel + "]\n")).c_str());
        ASSERT_EQ(holetitel(dateiname), 1);
        holenaechste(1);
    }
};

// A bar's values as kern durations, r a rest, (N a bracket of N, ) its end, beam L = J,
// ties < >, phrase { }, after a blank.
void describe(std::string& values, std::span<const Einheit> bar) {
    for (const Einheit& e : bar) {
        if (!values.empty()) values += ' ';
        if (e.phrase_anfang()) values += '{';
        values += e.wert().kern;
        values.append(static_cast<size_t>(e.wert().punkte), '.');
        if (e.note->pause()) values += 'r';
        if (e.tuplet) values += '(' + std::to_string(e.tuplet);
        if (e.tuplet_end()) values += ')';
        values += "\0L=J"[static_cast<size_t>(e.balken())];
        if (values.back() == '\0') values.pop_back();
        if (e.aus()) values += '<';
        if (e.ein()) values += '>';
        if (e.phrase_ende()) values += '}';
    }
}

// NOTATION.QVL holds a small song for every construct of the melody text; NOTATION.TXT
// says what each means, bar by bar. The music21 test reads the same table.
TEST_F(Notation, SmallSongsMeanTheSameInBothFormats) {
    std::strcpy(dateiname, (DATEN + "/NOTATION.QVL").c_str());
    const int n = holetitel(dateiname);
    std::ifstream tabelle(DATEN + "/NOTATION.TXT");
    std::string zeile;
    int gelesen = 0;
    while (std::getline(tabelle, zeile)) {
        if (zeile.empty() || zeile[0] == '#') continue;
        ++gelesen;
        holenaechste(static_cast<int16_t>(gelesen));
        const std::string was = titeltext(gelesen), bedeutet = zeile.substr(zeile.find('\t') + 1);
        EXPECT_EQ(zeile.substr(0, zeile.find('\t')), signatur);
        EXPECT_EQ(bedeutung(kern_lesen(kern_text())), bedeutet) << was << "\n" << kern_text();
        holenaechste(static_cast<int16_t>(gelesen));
        EXPECT_EQ(bedeutung(xml_lesen(musicxml_text())), bedeutet) << was << "\n" << musicxml_text();
    }
    EXPECT_EQ(gelesen, n);
    EXPECT_GE(n, 12);
}

// The kern of a song, as a Humdrum reader gets it: reference records, spelling in the key,
// phrases and ties.
TEST_F(Notation, KernCarriesKeyTitleSignatureAndPhrases) {
    std::strcpy(dateiname, schreibe("T.QVL", crlf("CUT[H\x84nschen]\nKEY[Q0041b  4  G 2/4]\nMEL[1_ ^7\n     +1_ //]\n")).c_str());
    holetitel(dateiname);
    holenaechste(1);
    EXPECT_EQ(kern_text(),
              "!!!OTL: H\u00e4nschen\n!!!SCT: Q0041b\n**kern\n*k[f#]\n*G:\n=1-\n*M2/4\n"
              "{[2g\n=2\n4g]\n4ff#}\n=3\n{2gg}\n==\n*-\n");
}

TEST_F(Notation, MusicXmlCarriesKeyTitleSignatureUpbeatAndPhrases) {
    lade("KEY[T0013   8  F 3/8]", "5 (123) 1_.");
    const std::string x = musicxml_text();
    for (const char* teil : {"<work-number>T0013</work-number>", "<work-title>Probe</work-title>",
                             "<key><fifths>-1</fifths><mode>major</mode></key>", "<measure number=\"0\" implicit=\"yes\">",
                             "<time-modification><actual-notes>3</actual-notes>", "<tuplet type=\"start\" bracket=\"yes\"/>",
                             "<tuplet type=\"stop\"/>", "<breath-mark/>", "<bar-style>light-heavy</bar-style>",
                             "<beam number=\"1\">begin</beam>", "<beam number=\"1\">continue</beam>",
                             "<beam number=\"1\">end</beam>"})
        EXPECT_NE(x.find(teil), std::string::npos) << teil << "\n" << x;
    // E flat needs its sign in F major only where the key does not give it.
    lade("KEY[T0014   4  F 3/4]", "7b74 //");
    const std::string y = musicxml_text();
    EXPECT_NE(y.find("<accidental>flat</accidental>"), std::string::npos);
    EXPECT_NE(y.find("<accidental>natural</accidental>"), std::string::npos);
    EXPECT_EQ(y.find("<accidental>", y.find("<step>B</step>")), std::string::npos) << "B flat is in the key";
}

// A step altered otherwise in another octave of the bar gets its sign again, as a cautionary
// one (readers carry signs over octaves); one altered alike, or in the bar before, does not.
TEST_F(Notation, MusicXmlMarksAStepAlteredInAnotherOctaveAsCautionary) {
    struct Fall {
        const char *key, *mel, *vorsicht;
    };
    for (const Fall& f : {Fall{"KEY[T0015   4 Eb 4/4]", "1#2b-7+2 //", "<step>F</step><octave>5</octave>"},
                          Fall{"KEY[T0016   4  F 2/4]", "7b-7 //", "<step>E</step><octave>4</octave>"},
                          Fall{"KEY[T0017   4  D 2/4]", "3+3 3-3 //", nullptr},
                          Fall{"KEY[T0018   4  F 2/4]", "7b6 -76 //", nullptr}}) {
        lade(f.key, f.mel);
        const std::string x = musicxml_text(), marke = "<accidental cautionary=\"yes\">";
        const size_t bei = x.find(marke);
        if (!f.vorsicht) {
            EXPECT_EQ(bei, std::string::npos) << f.mel << "\n" << x;
            continue;
        }
        ASSERT_NE(bei, std::string::npos) << f.mel << "\n" << x;
        EXPECT_EQ(x.rfind("<pitch>", bei), x.rfind(std::string("<pitch>") + f.vorsicht, bei)) << f.mel << "\n" << x;
        EXPECT_EQ(x.find(marke, bei + 1), std::string::npos) << f.mel << "\n" << x;
    }
}

// A line of the melody ends its bar where the bar has filled its meter by then; else the
// next line completes the bar (a phrase that ends before the bar line). Free meter has
// only the bar lines of the text.
TEST_F(Notation, ALineEndsItsBarWhereTheBarIsFull) {
    struct Fall {
        const char *key, *mel;
        std::vector<int> takte;  // their ticks
    };
    for (const Fall& f : {Fall{"KEY[T0021   4  C 4/4]", "1234 5_5_\n    6666 1__", {96, 96, 96, 96}},
                          Fall{"KEY[T0022   4  C 3/4]", "5 1_1 2_\n    5 1_.", {24, 72, 72, 72}},
                          Fall{"KEY[T0023   4  C 3/4 2/4]", "1_1 2_\n    12 3_.", {72, 48, 48, 72}},
                          Fall{"KEY[T0024   4  C FREI]", "1_1 2_\n    12 3_.", {72, 96, 72}}}) {
        lade(f.key, f.mel);
        std::vector<int> takte;
        for (const Takt& t : notensatz().takte) takte.push_back(t.dauer);
        EXPECT_EQ(takte, f.takte) << f.mel;
    }
}

// Each bar takes the meter of the key line whose length it has, else the one of the bar
// before; bars before the first of a meter's length take that bar's meter (the key line's
// first when none has one). A meter is marked where it changes; free meter and a meter no
// notation writes have none.
TEST_F(Notation, BarsTakeTheMeterOfTheirLength) {
    struct Fall {
        const char *key, *mel;
        const char* metren;  // each bar's meter, '*' where it changes
    };
    for (const Fall& f : {Fall{"KEY[T0041   4  C 3/4]", "5 1_1 2_\n    5 1_.", "*3/4 3/4 3/4 3/4"},
                          Fall{"KEY[T0042   4  C 3/4 2/4]", "1_1 2_\n    12 3_.", "*3/4 *2/4 2/4 *3/4"},
                          Fall{"KEY[T0043   4  C 3/4 2/4]", "1 12 3_. 3", "*2/4 2/4 *3/4 3/4"},
                          Fall{"KEY[T0044   4  C 3/4 2/4 4/4]", "1 1 1_2_ 3_.", "*4/4 4/4 4/4 *3/4"},
                          Fall{"KEY[T0045   4  C 3/4 2/4]", "1 1", "*3/4 3/4"},
                          Fall{"KEY[T0046   4  C FREI]", "1_1 2_", "0/0 0/0"},
                          Fall{"KEY[T0047   8  G 12/8]", "1_1 2_", "0/0 0/0"}}) {
        lade(f.key, f.mel);
        std::string metren;
        for (const Takt& t : notensatz().takte) {
            if (!metren.empty()) metren += ' ';
            if (t.taktwechsel) metren += '*';
            metren += std::to_string(t.zaehler) + "/" + std::to_string(t.nenner);
        }
        EXPECT_EQ(metren, f.metren) << f.key << " " << f.mel;
    }
}

// A tie lengthens the last note among the four entries before it, through rests; the note
// is written without its ties' ticks and each tie as the same pitch tied on. A tie that
// finds no note is no note at all.
TEST_F(Notation, TiesLengthenTheLastNoteWithinFourEntries) {
    struct Fall {
        const char *mel, *noten;  // step and ticks, '<' tied from the one before, '>' into the next
    };
    for (const Fall& f : {Fall{"1^^2 //", "C12> C12<> C12< D12"}, Fall{"20^3 //", "D12> r12 D12< E12"},
                          Fall{"3000^4 //", "E12> r12 r12 r12 E12< F12"},
                          Fall{"30000^4 //", "E12 r12 r12 r12 r12 F12"}, Fall{"^1 //", "C12"},
                          Fall{"1^2^^ //", "C12> C12< D12> D12<> D12<"}, Fall{"1_.^ //", "C36> C12<"}}) {
        lade("KEY[T0027   8  C 4/4]", f.mel);
        std::string noten;
        for (const Note& n : notensatz().noten) {
            if (!noten.empty()) noten += ' ';
            noten += n.pause() ? 'r' : n.stufe;
            noten += std::to_string(n.dauer);
            if (n.bogen_aus()) noten += '<';
            if (n.bogen_ein()) noten += '>';
        }
        EXPECT_EQ(noten, f.noten) << f.mel;
    }
}

// A bar's written values: eighths and shorter beamed within a beat (a dotted quarter in 6/8,
// an upbeat's beats counted from its bar line), a rest breaking the beam; a bracket of
// triplet values closing where they fill twice its first's plain value, or where the run
// of them ends; a note no one value holds written as values tied, longest first.
TEST_F(Notation, BarValuesAreBeamedByBeatAndTripletsBracketed) {
    struct Case {
        const char *key, *mel, *values;  // kern duration, r a rest, (N a bracket of N, ) its end,
                                         // beam L = J, ties < >, phrase { }; bars apart by |
    };
    for (const Case& c : {Case{"KEY[T0030   8  C 2/4]", "1234 //", "{8L 8J 8L 8J}"},
                          Case{"KEY[T0031   8  C 2/4]", "1034 //", "{8 8r 8L 8J}"},
                          Case{"KEY[T0032   8  C 6/8]", "123456 //", "{8L 8= 8J 8L 8= 8J}"},
                          Case{"KEY[T0033   8  C 2/4]", "567 1234 //", "{8 8L 8J | 8L 8J 8L 8J}"},
                          Case{"KEY[T0034   8  C 2/4]", "(123)(456) //", "{12(3L 12= 12)J 12(3L 12= 12)J}"},
                          Case{"KEY[T0035   8  C 2/4]", "(1_2)3 //", "{6(2 12) 8}"},
                          Case{"KEY[T0036   4  C FREI]", "(1_____23) //", "{00> 3%4(3< 6 6)}"}}) {
        lade(c.key, c.mel);
        const Notensatz& satz = notensatz();
        std::string values;
        Einheiten einheiten(satz);
        for (size_t t = 0; t < satz.takte.size(); ++t) {
            if (t) values += " |";
            describe(values, einheiten(t));
        }
        EXPECT_EQ(values, c.values) << c.mel;
    }
}

// Values are made a run of bars at a time: a song longer than a run, by its bars or by its
// values, or a bar longer than a run alone, has the same values walked in order as each bar
// asked for alone, backwards, and while another walk has taken the storage in between.
TEST_F(Notation, BarValuesAreTheSameHoweverTheBarsAreAskedFor) {
    struct Case {
        const char* key;
        std::string bar;  // the melody of a bar, repeated
        size_t bars;
        size_t values;  // of the song
    };
    for (const Case& c : {Case{"KEY[T0040   8  C 2/4]", "1234", 300, 1200},
                          Case{"KEY[T0041  16  C 4/4]", "1234567123456712", 200, 3200},
                          Case{"KEY[T0042  16  C FREI]", std::string(2100, '5'), 1, 2100}}) {
        std::string mel;
        for (size_t i = 0; i < c.bars; ++i) {
            for (size_t k = 0; k < c.bar.size(); k += 64) mel += c.bar.substr(k, 64) + "\n    ";
            if (i + 1 < c.bars) mel += "\n    ";
        }
        lade(c.key, mel + "//");
        const Notensatz& satz = notensatz();
        ASSERT_EQ(satz.takte.size(), c.bars) << c.key;
        std::vector<std::string> in_order(c.bars), alone(c.bars), interrupted(c.bars);
        // The values, and the notes they are of.
        const auto seen = [&satz](std::string& d, std::span<const Einheit> bar) {
            describe(d, bar);
            for (const Einheit& e : bar) d += ' ' + std::to_string(e.note - satz.noten.data());
        };
        size_t values = 0;
        Einheiten walk(satz);
        for (size_t t = 0; t < c.bars; ++t) {
            values += walk(t).size();
            seen(in_order[t], walk(t));
        }
        EXPECT_EQ(values, c.values) << c.key;
        for (size_t t = c.bars; t-- > 0;) seen(alone[t], Einheiten(satz)(t));
        Einheiten first(satz);
        for (size_t t = 0; t < c.bars; ++t) {
            if (t % 7 == 3) {
                Einheiten other(satz);
                for (size_t u = t / 2; u < c.bars; ++u) other(u);
            }
            seen(interrupted[t], first(t));
        }
        EXPECT_EQ(alone, in_order) << c.key;
        EXPECT_EQ(interrupted, in_order) << c.key;
    }
}

// ABC as abcMIDI reads it: the song's number, title (its % escaped), signature, meter, unit,
// tempo and key; an upbeat, a triplet, a sign the key does not give and a cautionary one in
// another octave, a tie over a line end, a phrase ending before the bar line (the line ends
// there), a bar longer than its meter in a meter of its own, and a short last bar.
TEST_F(Notation, AbcCarriesNumberTitleKeyAndPhrasesAsLines) {
    std::strcpy(dateiname, schreibe("T.QVL", crlf("CUT[Probe %1]\nKEY[T0020   8  G 3/4]\n"
                                                  "MEL[5 1_3_5_ (123)4__ 7b_+7_^\n    ^ -7_1_1_ 1_1_1_1_ 3__.\n    1__ //]\n")).c_str());
    ASSERT_EQ(holetitel(dateiname), 1);
    holenaechste(1);
    EXPECT_EQ(abc_tune(),
              "X:1\nT:Probe \\%1\nN:T0020\nM:3/4\nL:1/8\nQ:1/4=100\nK:G\n"
              "d | G2 B2 d2 | (3GAB c4 | =f2 ^f'2- f'-\n"
              "f' | F2 G2 G2 | [M:4/4] G2 G2 G2 G2 | [M:3/4] B6 |\n"
              "G4 |]\n");
    lade("KEY[T0025   4  A 2/4]", "1_ 3b7 //");  // minor, the raised seventh
    EXPECT_EQ(abc_tune().substr(abc_tune().find("K:")), "K:Am\nA4 | c2 ^g2 |]\n");
    // A long phrase goes on after a "\" at the end of each line of more than 100 characters.
    std::string lang;
    for (int i = 0; i < 40; ++i) lang += "1234 ";
    lade("KEY[T0026   4  C 4/4]", lang + "//");
    std::istringstream zeilen(abc_tune());
    int fortgesetzt = 0;
    for (std::string z; std::getline(zeilen, z);) {
        EXPECT_LE(z.size(), 120u) << z;
        fortgesetzt += z.ends_with(" | \\");
    }
    EXPECT_EQ(fortgesetzt, 4);
}

// MEI as Verovio reads it: the sounding accidental on every altered note that shows none
// (readers leave the key signature out of the sound), ties, a tuplet inside a beam,
// phrases from their first note to their last, an upbeat that does not fill its meter.
TEST_F(Notation, MeiCarriesKeyTitleSignatureUpbeatAndPhrases) {
    lade("KEY[T0013   8  D 3/8]", "5 (123)3 7b_^ 4_. //");
    const std::string x = mei_text();
    for (const char* teil : {"meiversion=\"5.0\"", "<identifier>T0013</identifier>", "<title>Probe</title>",
                             "<keySig sig=\"2s\" pname=\"d\" mode=\"major\"/>", "<meterSig count=\"3\" unit=\"8\"/>",
                             "<measure n=\"0\" metcon=\"false\">", "<measure n=\"1\">",
                             "<beam>\n                    <tuplet num=\"3\" numbase=\"2\">",
                             "pname=\"f\" oct=\"4\" dur=\"8\" accid.ges=\"s\"/>",
                             "pname=\"c\" oct=\"5\" dur=\"4\" accid=\"n\" tie=\"i\"/>",
                             "pname=\"c\" oct=\"5\" dur=\"8\" tie=\"t\"/>",
                             "<phrase startid=\"#n1\" endid=\"#n8\"/>", "right=\"end\""})
        EXPECT_NE(x.find(teil), std::string::npos) << teil << "\n" << x;
}

// Every song of the sample collection: the notes of its **kern and MusicXML files are the
// notes of its MIDI file.
TEST_F(Notation, SampleCollectionNotesEqualTheMidiFiles) {
    std::strcpy(dateiname, (std::string(PROJECT_QUELLEN) + "/data/VOLKSLIE.QVL").c_str());
    const int n = holetitel(dateiname);
    ASSERT_GT(n, 10);
    MsgFlag = 1;
    for (int i = 1; i <= n; ++i) {
        holenaechste(static_cast<int16_t>(i));
        const std::string kern = kern_text(), xml = musicxml_text();
        ASSERT_EQ(midiconv(), MIDI_GESCHRIEBEN);
        const std::vector<Ton> midi = midi_toene(lies(signatur));
        ASSERT_FALSE(midi.empty());
        EXPECT_EQ(toene(kern_lesen(kern)), midi) << "kern of song " << i;
        EXPECT_EQ(toene(xml_lesen(xml)), midi) << "MusicXML of song " << i;
    }
}

}  // namespace
