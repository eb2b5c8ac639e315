// Tests of the Standard MIDI File writer: header, track, notes, names of the files.
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "helpers.h"
#include "melkonv/core/melcore.h"

namespace {

std::vector<std::string> meldungen;
// Stands in for the message box and keeps position and text in one string, so that a test can
// compare both at once.
void merke_meldung(int16_t x, int16_t y, const char* text) {
    meldungen.push_back(std::to_string(x) + "," + std::to_string(y) + ":" + text);
}

class Smf : public Arbeitsordner {
protected:
    void SetUp() override {
        // The base class goes first here and last in TearDown, so the hook is set and cleared
        // while the base's setup is in force.
        Arbeitsordner::SetUp();
        meldungen.clear();
        anzeige_meldung = merke_meldung;
        std::strcpy(signatur, "T0001");
        std::strcpy(cut, "CUT[Test]\n");
    }
    void TearDown() override {
        // An empty hook replaces the recorder, so messages after this test no longer reach the
        // list.
        anzeige_meldung = [](int16_t, int16_t, const char*) {};
        Arbeitsordner::TearDown();
    }
    // The melody compiled with quarter notes as the smallest value, written, and read back.
    std::string schreibe_lied(const char* melodie, int16_t klmet = 4) {
        // The smallest value must be set before bauearray compiles the melody, as the note lengths
        // depend on it.
        EsACklmet = klmet;
        bauearray(melodie);
        // EXPECT and not ASSERT, because ASSERT returns without a value and so does not compile in
        // a function that returns a string.
        EXPECT_EQ(midiconv(), MIDI_GESCHRIEBEN);
        // midiconv has replaced the signature by the name of the file, so this reads the file just
        // written.
        return lies(signatur);
    }
    static std::string notenspur(const std::string& datei) {
        // The file header takes 14 bytes, so the first "MTrk" stands at 14 and a search from 18
        // finds the second. The cut drops its 8 bytes of tag and length and the single byte 0x1A
        // after the track, but keeps the end-of-track event.
        const size_t a = datei.find("MTrk", 18);
        return datei.substr(a + 8, datei.size() - a - 9);
    }
    // Takes numbers so that zero bytes and values above 127 can stand in the expected text; a
    // plain string literal would end at the first zero.
    static std::string b(std::initializer_list<int> bytes) {
        std::string s;
        for (int x : bytes) s += static_cast<char>(x);
        return s;
    }
};

TEST_F(Smf, NotesBeyondMidiRangeKeepTheirTimeAsSilence) {
    // Tonic 60: "1" is note 119, "+1" would be 131 and "--1" 95.
    EsACGrundTon = 60;
    // The unwritable +1 leaves no event, but its 24 ticks become the delta before note 95. The 72
    // at the start is the rest of the 4/4 bar: 96 - 24.
    const std::string spur = notenspur(schreibe_lied("1 +1 --1"));
    // Put back only after the melody has been compiled and written with the tonic 60.
    EsACGrundTon = 1;
    EXPECT_EQ(spur, b({72, 0x90, 119, 0x5C, 24, 0x90, 119, 0, 24, 0x90, 95, 0x5C, 24, 0x90, 95, 0, 0, 0xFF, 0x2F, 0}));
}

TEST_F(Smf, WholeFileOfASmallSong) {
    const std::string datei = schreibe_lied("1 0 5_");
    EXPECT_STREQ(signatur, "T0001.MID");
    EXPECT_STREQ(cut, "CUT[Test]");
    // The first track holds 34 bytes of notice, 13 of title, 8 of meter, 7 of tempo and 4 of track
    // end, 66 in all, written as 57 + 9 for the nine letters of the title. The second has two
    // notes of 8 bytes and the 4 of its end: 20. The closing 0x1A belongs to neither length.
    std::string erwartet = "MThd" + b({0, 0, 0, 6, 0, 1, 0, 2, 0, 24}) + "MTrk" + b({0, 0, 0, 57 + 9}) +
                           b({0, 0xFF, 2, 30}) + midi_hinweis + b({0, 0xFF, 3, 9}) + "CUT[Test]" +
                           b({0, 0xFF, 0x58, 4, 4, 2, 24, 8, 0, 0xFF, 0x51, 3, 0x09, 0x27, 0xC0, 0, 0xFF, 0x2F, 0}) +
                           "MTrk" + b({0, 0, 0, 20}) + b({72, 0x90, 60, 0x5C, 24, 0x90, 60, 0}) +
                           b({24, 0x90, 67, 0x5C, 48, 0x90, 67, 0}) + b({0, 0xFF, 0x2F, 0, 0x1A});
    EXPECT_EQ(datei, erwartet);
}

TEST_F(Smf, TempoEventInMicrosecondsPerQuarter) {
    struct Fall {
        uint16_t tempo;
        int t1, t2, t3;
    } faelle[] = {{100, 0x09, 0x27, 0xC0}, {120, 0x07, 0xA1, 0x20}, {70, 0x0D, 0x14, 0x36}, {151, 0x06, 0x10, 0x26}};
    // The value is 60000000 / tempo with the fraction cut off: 70 gives 857142.86, written as
    // 857142 or 0D 14 36, and 151 gives 397350, not 397351.
    for (const Fall& f : faelle) {
        FFreq = f.tempo;
        std::strcpy(signatur, "T0001");
        const std::string d = schreibe_lied("1");
        // Skips the file header, the track head, the notice, the title and the meter. The sum
        // holds only while the title has nine characters.
        EXPECT_EQ(d.substr(14 + 8 + 34 + 13 + 8, 7), b({0, 0xFF, 0x51, 3, f.t1, f.t2, f.t3})) << f.tempo;
    }
}

TEST_F(Smf, UpbeatStartsAfterTheRestOfItsBar) {
    taktzae = 3;
    // A blank ends a bar. The first bar holds one quarter of three, so the first note waits 72 -
    // 24 = 48 ticks; in the next melody the first bar is full and the wait is 0.
    EXPECT_EQ(notenspur(schreibe_lied("1 1 1 1")).substr(0, 2), b({48, 0x90}));
    std::strcpy(signatur, "T0001");
    EXPECT_EQ(notenspur(schreibe_lied("111 1")).substr(0, 2), b({0, 0x90}));
    taktzae = 6;
    taktnen = 8;
    std::strcpy(signatur, "T0001");
    const std::string d = schreibe_lied("1 1", 8);
    // MIDI stores the denominator as a power of two, so 8 is written as 3.
    EXPECT_NE(d.find(b({0, 0xFF, 0x58, 4, 6, 3, 24, 8})), std::string::npos);
    EXPECT_EQ(notenspur(d).substr(0, 1), b({60}));  // bar of 72 ticks, upbeat 12
}

TEST_F(Smf, DeltaTimesAreVariableLengthQuantities) {
    // The first note takes 8 bytes, so the delta of the second begins at 8. The rest lasts 8
    // quarters, 192 ticks, which is 1 * 128 + 64 and needs the two bytes 81 40.
    EXPECT_EQ(notenspur(schreibe_lied("1 0___1")).substr(8, 6), b({0x81, 0x40, 0x90, 60, 0x5C, 24}));
    std::strcpy(signatur, "T0001");
    // 96 ticks are below 128 and fit into one byte. The note fills its 4/4 bar, so it starts at 0.
    EXPECT_EQ(notenspur(schreibe_lied("1__")).substr(0, 5), b({0, 0x90, 60, 0x5C, 0x60}));
    std::strcpy(signatur, "T0001");
    // The dotted length is 192 + 96 = 288 ticks, 2 * 128 + 32, hence 82 20.
    EXPECT_EQ(notenspur(schreibe_lied("1___.")).substr(4, 2), b({0x82, 0x20}));
}

TEST_F(Smf, RestWithAnOctaveMarkAddsNoTime) {
    // Without the octave mark the rest 0_ would put 48 ticks here.
    EXPECT_EQ(notenspur(schreibe_lied("1 -0_1")).substr(8, 1), b({0}));
}

TEST_F(Smf, MelodyWithoutNotesHasOnlyTheEndOfTrack) {
    const std::string d = schreibe_lied("0 E 9");
    // The last 13 bytes are the tag, the length 4, the end-of-track event and 0x1A. Neither the
    // rest nor "E" nor "9" leaves a note event.
    EXPECT_EQ(d.substr(d.size() - 13), "MTrk" + b({0, 0, 0, 4, 0, 0xFF, 0x2F, 0, 0x1A}));
}

TEST_F(Smf, LongMelodyIsWrittenWhole) {
    std::string m;
    for (int i = 0; i < 1000; ++i) m += "1_.";
    const std::string d = schreibe_lied(m.c_str());
    // Each note lasts 72 ticks, so its deltas stay at one byte and its two events take 8 bytes
    // together; 4 more end the track.
    EXPECT_EQ(notenspur(d).size(), 1000u * 8 + 4);
}

TEST_F(Smf, AMelodyOfTwoThousandNotesIsWrittenWhole) {
    std::string m;
    for (int i = 0; i < 2000; ++i) m += "1_.";
    const std::string d = schreibe_lied(m.c_str());
    EXPECT_EQ(notenspur(d).size(), 2000u * 8 + 4);
}

TEST_F(Smf, NameLosesItsOldExtensionAndStaysInThisFolder) {
    struct Fall {
        const char* signatur;
        const char* name;
    } faelle[] = {{"A0001", "A0001.MID"}, {"A0001.MID", "A0001.MID"}, {"../x", "_.MID"},
                  {"/etc/p", "_etc_p.MID"}, {"C:AB\\", "C_AB_.MID"}, {"AB\n", "AB_.MID"}, {"", "_.MID"},
                  {".AB", "_.MID"}};
    for (const Fall& f : faelle) {
        std::strcpy(signatur, f.signatur);
        bauearray("1");
        EXPECT_EQ(midiconv(), MIDI_GESCHRIEBEN) << f.signatur;
        EXPECT_STREQ(signatur, f.name);
        struct stat st;
        EXPECT_EQ(stat(f.name, &st), 0) << f.name;
    }
    // The second A0001.MID replaced the first through a temporary file that is gone again.
    EXPECT_EQ(dateien(), (std::vector<std::string>{"A0001.MID", "AB_.MID", "C_AB_.MID", "_.MID", "_etc_p.MID"}));
}

// Every writer names its file so: the name before its first dot, each character DOS forbids
// as '_', cut where the extension would not fit into the signature's room.
TEST(OutputName, KeepsTheNameBeforeItsDotWithinItsRoom) {
    // The expected names show a room of 20 bytes: 19 characters and the closing zero. ".krn"
    // leaves 15 for the name, ".musicxml" only 10. Blanks and control characters become '_', while
    // 0x84 stays.
    struct Fall {
        const char* name;
        const char* endung;
        const char* ergebnis;
    } faelle[] = {
        {"B00001", ".krn", "B00001.krn"},
        {"A.B.C", ".abc", "A.abc"},
        {"", ".mei", "_.mei"},
        {".", ".mei", "_.mei"},
        {"a b*c?\x01\x7F\x84", ".krn", "a_b_c___\x84.krn"},
        {"ABCDEFGHIJKLMNOPQRS", ".musicxml", "ABCDEFGHIJ.musicxml"},
        {"ABCDEFGHIJKLMNOPQRS", ".krn", "ABCDEFGHIJKLMNO.krn"},
        {"ABCDEFGHIJKLMNO", ".krn", "ABCDEFGHIJKLMNO.krn"},
        {"ABCDEFGHIJKLMNOP.x", "", "ABCDEFGHIJKLMNOP"},
    };
    for (const Fall& f : faelle) {
        char name[sizeof signatur];
        std::strcpy(name, f.name);
        ausgabename(name, sizeof name, f.endung);
        EXPECT_STREQ(name, f.ergebnis) << f.name << f.endung;
    }
}

TEST_F(Smf, UnwritableMeterLeavesNoFileAndKeepsTheOldOne) {
    bauearray("1");
    ASSERT_EQ(midiconv(), MIDI_GESCHRIEBEN);
    const std::string gut = lies("T0001.MID");
    // 32 is a power of two and is refused all the same. Each denominator is tried once over an
    // existing file and once with a new name, which gives the eight messages counted below.
    for (int16_t nenner : {3, 0, -1, 32}) {
        taktnen = nenner;
        std::strcpy(signatur, "T0001");
        EXPECT_EQ(midiconv(), MIDI_TAKTART);
        EXPECT_EQ(lies("T0001.MID"), gut);
        std::strcpy(signatur, "N0001");
        EXPECT_EQ(midiconv(), MIDI_TAKTART);
    }
    EXPECT_EQ(dateien(), std::vector<std::string>{"T0001.MID"});
    EXPECT_EQ(meldungen.size(), 8u);  // the single conversion tells the user
    meldungen.clear();
    MsgFlag = 1;
    EXPECT_EQ(midiconv(), MIDI_TAKTART);
    EXPECT_TRUE(meldungen.empty());
}

TEST_F(Smf, FileThatCannotBeCreatedIsReported) {
    // A folder where the file would go stops everybody; a folder without write permission
    // stops all but the superuser.
    std::filesystem::create_directory("T0001.MID");
    bauearray("1");
    // The flag silences the meter message but not this one: a file that cannot be written is
    // reported in either mode.
    MsgFlag = 1;
    EXPECT_EQ(midiconv(), MIDI_NICHT_ERSTELLT);
    ASSERT_EQ(meldungen.size(), 1u);
    EXPECT_EQ(meldungen[0], "120,120:Die Datei T0001.MID\nkonnte nicht geschrieben werden!");
    EXPECT_TRUE(std::filesystem::is_directory("T0001.MID"));

    // The folder must go before the permissions change, since removing it needs write permission
    // in its parent.
    std::filesystem::remove("T0001.MID");
    std::filesystem::permissions(ordner_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    if (access(".", W_OK) == 0) return;
    meldungen.clear();
    std::strcpy(signatur, "T0001");
    EXPECT_EQ(midiconv(), MIDI_NICHT_ERSTELLT);
    EXPECT_EQ(meldungen.size(), 1u);
}

TEST_F(Smf, MeterWarningsOnlyWithoutMsgFlag) {
    // "\x81" and "bernommen" are separate literals because "b" is a hex digit and would be read as
    // part of the escape. The upbeat rest of 72 ticks disappears only in the row that shows the
    // free-meter message; with MsgFlag set, or with a second meter, it stays.
    struct Fall {
        int16_t tz2, tn2, tz3, tn3, frei, msg;
        const char* meldung;
        int erster_delta;
    } faelle[] = {
        {2, 4, 0, 0, 0, 0, "120,120:ACHTUNG!!!\nVon den Taktarten\n 4/4 und 2/4 \nwurde nur  4/4  \x81" "bernommen", 72},
        {2, 4, 6, 8, 0, 0,
         "120,120:ACHTUNG!!!\nVon den Taktarten\n4/4, 2/4 und 6/8 \nwurde nur  4/4  \x81" "bernommen", 72},
        {0, 0, 0, 0, 1, 0, "100,100:ACHTUNG!!!\nMelodie ist Taktfrei und wurde\nf\x81r Midi in 4/4 geschrieben!", 0},
        {0, 0, 0, 0, 1, 1, nullptr, 72},
        {2, 4, 0, 0, 1, 0, "120,120:ACHTUNG!!!\nVon den Taktarten\n 4/4 und 2/4 \nwurde nur  4/4  \x81" "bernommen", 72},
    };
    for (const Fall& f : faelle) {
        meldungen.clear();
        // These globals keep their values between rounds, so each row sets all six.
        tz2 = f.tz2, tn2 = f.tn2, tz3 = f.tz3, tn3 = f.tn3, taktfrei = f.frei, MsgFlag = f.msg;
        std::strcpy(signatur, "T0001");
        const std::string spur = notenspur(schreibe_lied("1 "));
        EXPECT_EQ(static_cast<unsigned char>(spur[0]), f.erster_delta);
        if (f.meldung) {
            ASSERT_EQ(meldungen.size(), 1u);
            EXPECT_EQ(meldungen[0], f.meldung);
        } else {
            EXPECT_TRUE(meldungen.empty());
        }
    }
}

TEST_F(Smf, ProgressBoxNamesTheFile) {
    // Static, so the lambda reaches it without a capture and can still be converted to a plain
    // function pointer.
    static std::string gezeigt;
    anzeige_fortschritt = [](const char* name) { gezeigt = name; };
    bauearray("1");
    midiconv();
    anzeige_fortschritt = [](const char*) {};
    EXPECT_EQ(gezeigt, "T0001.MID");
}

}  // namespace
