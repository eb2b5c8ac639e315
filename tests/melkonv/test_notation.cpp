// The **kern and MusicXML writers: small songs with every construct of the melody text,
// read back as a reader of the score would, and the whole sample collection against its
// MIDI files.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "hilfen.h"
#include "melkonv/core/melcore.h"
#include "notation_lesen.h"

namespace {

class Notation : public Arbeitsordner {
protected:
    // Loads the only song of a collection made of a key line and a melody record.
    void lade(const std::string& key_zeile, const std::string& mel) {
        std::strcpy(dateiname, schreibe("T.QVL", crlf("CUT[Probe]\n" + key_zeile + "\nMEL[" + mel + "]\n")).c_str());
        ASSERT_EQ(holetitel(dateiname), 1);
        holenaechste(1);
    }
};

struct Lied {
    const char* was;
    const char* key;
    const char* mel;
    const char* bedeutet;
};

// What each song means, bar by bar: pitch and duration in ticks (a quarter is 24), "-" for a
// note tied into the next.
const Lied LIEDER[] = {
    {"upbeat, dotted value", "KEY[T0001   4  C 3/4]", "5 1_1 2_2 1_. //",
     "[3/4] G4:24 | C4:48 C4:24 | D4:48 D4:24 | C4:72"},
    {"tie over bar lines, chained", "KEY[T0002   4  G 2/4]", "1_ ^_ ^1 2_ //",
     "[2/4] G4:48- | G4:48- | G4:24 G4:24 | A4:48"},
    {"triplets", "KEY[T0003   8  D 2/4]", "(123)4_ 5__ //", "[2/4] D4:8 E4:8 F#4:8 G4:24 | A4:48"},
    {"rests, dots, octave marks, a lowered degree", "KEY[T0004  16  F 6/8]", "-5__.0__. +1___. 1_7b_-7_6__. //",
     "[6/8] C4:36 r:36 | F5:72 | F4:12 Eb5:12 E4:12 D5:36"},
    {"minor with raised and lowered sevenths", "KEY[T0005   4  A 3/4]", "13b5 7b7+1 //",
     "[3/4] A4:24 C5:24 E5:24 | G5:24 G#5:24 A5:24"},
    {"minor with flats", "KEY[T0006   4  D 2/4]", "13b 6b5 //", "[2/4] D4:24 F4:24 | Bb4:24 A4:24"},
    {"two meters", "KEY[T0007   4  C 3/4 2/4]", "123 45 1_. //", "[3/4] C4:24 D4:24 E4:24 | [2/4] F4:24 G4:24 | [3/4] C4:72"},
    {"two meters, the second first", "KEY[T0008   4  C 3/4 2/4]", "12 345 //", "[2/4] C4:24 D4:24 | [3/4] E4:24 F4:24 G4:24"},
    {"three meters", "KEY[T0009   8  C 2/4 3/8 6/8]", "1_2_ 345 1_2_3_ //",
     "[2/4] C4:24 D4:24 | [3/8] E4:12 F4:12 G4:12 | [6/8] C4:24 D4:24 E4:24"},
    {"free meter", "KEY[T0010   4  C FREI]", "1234 5_ 1 //", "[free] C4:24 D4:24 E4:24 F4:24 | G4:48 | C4:24"},
    {"the longest value, and one no single note holds", "KEY[T0011   1  C 4/4]", "1___ 1____ //",
     "[4/4] C4:768 | C4:768- C4:768"},
    {"sharps and flats of the text, on the degrees they alter", "KEY[T0012   4 Eb 4/4]", "1#2b-7+2 //",
     "[4/4] E4:24 Fb4:24 D4:24 F5:24"},
};

TEST_F(Notation, SmallSongsMeanTheSameInBothFormats) {
    for (const Lied& l : LIEDER) {
        lade(l.key, l.mel);
        EXPECT_EQ(bedeutung(kern_lesen(kern_text())), l.bedeutet) << l.was << "\n" << kern_text();
        lade(l.key, l.mel);
        EXPECT_EQ(bedeutung(xml_lesen(musicxml_text())), l.bedeutet) << l.was << "\n" << musicxml_text();
    }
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
                             "<tuplet type=\"stop\"/>", "<breath-mark/>", "<bar-style>light-heavy</bar-style>"})
        EXPECT_NE(x.find(teil), std::string::npos) << teil << "\n" << x;
    // E flat needs its sign in F major only where the key does not give it.
    lade("KEY[T0014   4  F 3/4]", "7b74 //");
    const std::string y = musicxml_text();
    EXPECT_NE(y.find("<accidental>flat</accidental>"), std::string::npos);
    EXPECT_NE(y.find("<accidental>natural</accidental>"), std::string::npos);
    EXPECT_EQ(y.find("<accidental>", y.find("<step>B</step>")), std::string::npos) << "B flat is in the key";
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
