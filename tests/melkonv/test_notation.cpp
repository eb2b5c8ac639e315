// The **kern and MusicXML writers: small songs with every construct of the melody text,
// read back as a reader of the score would, and the whole sample collection against its
// MIDI files.
#include <cstring>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "helpers.h"
#include "melkonv/core/melcore.h"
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
