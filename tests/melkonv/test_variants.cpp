// EsAC files as they are found in the wild: each variant of the layout melkonv's reader
// expects, read right with its plain meaning or named on standard error, and melkonv's own
// reading (mid, tex) kept byte for byte.
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "helpers.h"
#include "melkonv/core/code_pages.h"
#include "melkonv/core/melcore.h"

namespace {

const std::string VARIANTS = std::string(MELODIE_TESTDATEN) + "/variants/";

struct Case {
    const char* fixture;    // a file of tests/data/melody/variants
    int song;               // the song's number as the file holds it
    // The song in melkonv's layout, whose title, key and notes the plain reading must give;
    // "" : the song as melkonv reads it; nullptr: nothing to compare (the variant has no
    // such layout).
    const char* canonical;
    const char* melkonv;    // melkonv's reading warns with a line holding this; "": not at all
    const char* plain;      // the same for the plain reading (kern, xml)
    int notes = -1;         // notes and rests of the plain reading, where they are counted
};

void PrintTo(const Case& k, std::ostream* os) { *os << k.fixture << " song " << k.song; }

const Case CASES[] = {
    {"CLOSE.QVL", 1, "", "", ""},
    {"CLOSE.QVL", 2, "CUT[Schluss allein]\nKEY[C0002   4  C 4/4]\nMEL[1234 5_5_\n    6666 5__ //]\n",
     "'//]' alone on its line", ""},
    {"CLOSE.QVL", 3, "", "", ""},
    {"KEYCOLS.QVL", 1, "CUT[Ein Blank zwischen allen Feldern]\nKEY[K0001   4  G 3/4]\nMEL[1 2 3 //]\n",
     "melkonv reads smallest value 0 where the file says 4, tonic '3/' where the file says ' G'", ""},
    {"KEYCOLS.QVL", 2, "CUT[Drei Blanks vor dem Takt]\nKEY[K0002   4  G 3/4]\nMEL[1 2 3 //]\n",
     "melkonv reads meter -16/3 3/4 where the file says 3/4", ""},
    {"KEYCOLS.QVL", 3, nullptr, "signature 'K00000' where the file says 'K000003'", ""},
    {"KEYCOLS.QVL", 4, nullptr, "signature 'K04  ' where the file says 'K04'", ""},
    {"KEYCOLS.QVL", 5, "CUT[Kleinster Wert ohne Blank]\nKEY[K0005   8  G 3/4]\nMEL[1_2_3_ //]\n",
     "tonic 'G ' where the file says ' G', meter -1/45", ""},
    {"TONICS.QVL", 1, "", "", ""},
    {"TONICS.QVL", 2, "", "", ""},
    {"TONICS.QVL", 3, "", "", ""},
    {"TONICS.QVL", 4, "CUT[Es-Dur verrutscht]\nKEY[T0004   8 Eb 3/4]\nMEL[1_3_5_ +1__. //]\n",
     "tonic ' E' where the file says 'Eb'", ""},
    {"TONICS.QVL", 5, "", "the tonic B: read as B natural (H)", "the tonic B: read as B natural (H)"},
    {"TONICS.QVL", 6, "", "", ""},
    {"METERS.QVL", 1, "", "", ""},
    {"METERS.QVL", 2, "", "", ""},
    {"METERS.QVL", 3, nullptr, "meter 1/-1 where the file says 12/8", ""},
    {"TUPLETS.QVL", 1, "", "a group of 2 notes in parentheses", "a group of 2 notes in parentheses"},
    {"TUPLETS.QVL", 2, "", "", ""},
    {"TUPLETS.QVL", 3, "", "a group of 4 notes", "a group of 4 notes"},
    {"TUPLETS.QVL", 4, "", "a group of 5 notes", "a group of 5 notes"},
    {"TUPLETS.QVL", 5, "", "a group of 6 notes", "a group of 6 notes"},
    {"TUPLETS.QVL", 6, "", "a group of 7 notes", "a group of 7 notes"},
    {"TUPLETS.QVL", 7, "", "a group of 8 notes", "a group of 8 notes"},
    {"TUPLETS.QVL", 8, "", "a group of 9 notes", "a group of 9 notes"},
    {"BARS.QVL", 1, "", "", ""},
    {"BARS.QVL", 2, "CUT[Zwei Blanks]\nKEY[B0002   4  C 2/4]\nMEL[12 34 5_ //]\n", "", ""},
    {"BARS.QVL", 3, "CUT[Viele Blanks]\nKEY[B0003   4  C 2/4]\nMEL[12 34 5_ //]\n", "", ""},
    {"LONG.QVL", 1, "", "", "", 112},
    {"LONG.QVL", 2, nullptr, "a melody line of 511 characters (line 7): melkonv reads it in pieces of 398", "", 224},
    {"LONG.QVL", 3, "", "", "", 3000},
    {"ENDS.QVL", 1, "", "", "", 7},
    {"ENDS.QVL", 2, "", "", "", 6},
    {"ENDS.QVL", 3, "", "", "", 5},
    {"ENDS.QVL", 4, "CUT[O statt 0]\nKEY[E0004   4  C 2/4]\nMEL[12 3 0\n    45 1_ //]\n",
     "the letter O for the rest 0 (line 16): melkonv's melody ends at it", ""},
    {"ENDS.QVL", 5, "", "the character 'x' in the melody (line 21): the melody ends there, 3 notes and rests behind it not read",
     "the character 'x' in the melody (line 21): the melody ends there, 3 notes and rests behind it not read", 3},
    {"TAGS.QVL", 1, "CUT[Kleine Namen]\nKEY[R0001   4  G 2/4]\nMEL[12 34 5_ //]\n",
     "the record name 'mel[' (line 3): melkonv passes it over", ""},
    {"TAGS.QVL", 2, "", "", ""},
    {"TAGS.QVL", 3, "", "", ""},
    {"TAGS.QVL", 4, "CUT[Schluessel nach der Melodie]\nKEY[R0004   4  D 2/4]\nMEL[12 34 5_ //]\n",
     "the KEY record after the MEL record (line 22)", ""},
    {"TAGS.QVL", 5, nullptr, "a title record over several lines: melkonv keeps its first line only", ""},
    {"TAGS.QVL", 6, "CUT[Kleiner Titel]\nKEY[R0006   4  F 2/4]\nMEL[12 34 5_ //]\n", "a song melkonv does not count", ""},
    {"SONGS.QVL", 1, "", "", ""},
    {"SONGS.QVL", 2, "", "", ""},
    {"SONGS.QVL", 3, "", "", ""},
    {"JOINED.QVL", 1, "", "", ""},
    {"JOINED.QVL", 2, "CUT[Zweite Datei]\nKEY[J0002   4  C 2/4]\nMEL[54 32 1_ //]\n", "a song melkonv does not count", ""},
    {"JOINED.QVL", 3, "", "", ""},
    {"LF.QVL", 1, "", "", ""},
    {"LF.QVL", 2, "", "", ""},
    {"CRLF.QVL", 2, "", "", ""},
    {"NOEOL.QVL", 2, "", "", ""},
    {"CR.QVL", 1, "CUT[Eins]\nKEY[Z0001   4  C 2/4]\nMEL[12 34\n    5_ //]\n", "notes that melkonv reads otherwise", ""},
    {"CR.QVL", 2, "CUT[Zwei]\nKEY[Z0002   4  C 2/4]\nMEL[54 32\n    1_ //]\n", "a song melkonv does not count", ""},
    {"CRCRLF.QVL", 1, "CUT[Eins]\nKEY[Z0001   4  C 2/4]\nMEL[12 34\n    5_ //]\n",
     "from note 5 on: melkonv has no more notes", ""},
    {"TABS.QVL", 1, "CUT[Tabulator]\nKEY[I0001   4  C 2/4]\nMEL[12 34\n    5_ 43\n    2_ //]\n",
     "a continuation line indented with a tab (line 4)", ""},
    {"MISSING.QVL", 1, nullptr, "no MEL record: melkonv reads on to the melody of the song after it", "no MEL record: no notes",
     0},
    {"MISSING.QVL", 2, nullptr, "no KEY record", "no KEY record: read with the KEY record of song 1"},
    {"MISSING.QVL", 3, "", "", ""},
    {"UTF8.QVL", 1, "CUT[H\x84nschen kl\x94n \x81" "ber]\nKEY[U0001   4  C 2/4]\nMEL[12 34 5_ //]\n", "a title in UTF-8",
     ""},
    {"UTF8BOM.QVL", 1, "CUT[H\x84nschen kl\x94n \x81" "ber]\nKEY[U0001   4  C 2/4]\nMEL[12 34 5_ //]\n",
     "a title in UTF-8", ""},
    {"LATIN1.QVL", 1, "CUT[H\x84nschen kl\x94n \x81" "ber]\nKEY[U0001   4  C 2/4]\nMEL[12 34 5_ //]\n",
     "a title in Latin-1", ""},
    {"CP437.QVL", 1, "", "", ""},
};

// What a reading leaves of a song: title, key fields and every entry of melo (a run of
// blanks written as one).
std::string reading() {
    std::ostringstream s;
    s << "title " << std::string(cut, std::strcspn(cut, "\n")) << "\nsignature " << signatur << "\nsmallest "
      << EsACklmet << "\ntonic '" << EsACTonArt << "' " << EsACGrundTon << " minor " << EsACMoll << "\nmeter "
      << taktzae << "/" << taktnen << " " << taktfrei << " " << tz2 << "/" << tn2 << " " << tz3 << "/" << tn3 << "\n";
    for (size_t i = 0; melo[i].hoehe != HOEHE_ENDE; ++i)
        s << (melo[i].esac[0] == ' ' ? " " : melo[i].esac) << " " << melo[i].hoehe << " " << melo[i].lang << "\n";
    return s.str();
}

int notes_and_rests() {
    int n = 0;
    for (size_t i = 0; melo[i].hoehe != HOEHE_ENDE; ++i) n += melo[i].hoehe < 200 || melo[i].hoehe == HOEHE_PAUSE;
    return n;
}

std::string all(const std::vector<std::string>& lines) {
    std::string t;
    for (const std::string& l : lines) t += l + "\n";
    return t;
}

class Variants : public Arbeitsordner, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        Arbeitsordner::SetUp();
        zustand_zuruecksetzen();
    }
    // The canonical song as melkonv reads it.
    std::string canonical(const std::string& text) {
        Collection c;
        EXPECT_TRUE(read_collection(schreibe("CANON.QVL", crlf(text)), c));
        EXPECT_EQ(c.melkonv_songs, 1);
        EXPECT_TRUE(warnings(load_melkonv_song(c, 1), Reading::melkonv, true).empty()) << "canonical: " << text;
        return reading();
    }
};

void expect_warning(const std::vector<std::string>& given, const char* expected, const char* reading) {
    if (*expected)
        EXPECT_NE(all(given).find(expected), std::string::npos) << reading << " should warn: " << expected << "\n"
                                                              << all(given);
    else
        EXPECT_EQ(all(given), "") << reading << " should read it right";
}

TEST_P(Variants, ReadRightOrNamed) {
    const Case& k = GetParam();
    Collection c;
    ASSERT_TRUE(read_collection(VARIANTS + k.fixture, c));
    ASSERT_LE(k.song, static_cast<int>(c.songs.size()));
    const Song& song = c.songs[static_cast<size_t>(k.song - 1)];

    // melkonv's reading: its notes, and what it says about them.
    for (int n = 1; n < song.number; ++n)  // what melkonv carries from song to song, as in a run
        if (c.songs[static_cast<size_t>(n - 1)].melkonv_number) load_as(c, c.songs[static_cast<size_t>(n - 1)], Reading::melkonv);
    expect_warning(warnings(load_as(c, song, Reading::melkonv), Reading::melkonv, true), k.melkonv, "melkonv");
    const std::string by_melkonv = reading();

    const std::vector<std::string> plain = warnings(load_as(c, song, Reading::plain), Reading::plain);
    expect_warning(plain, k.plain, "the plain reading");
    const std::string by_plain = reading();
    if (k.notes >= 0) {
        EXPECT_EQ(notes_and_rests(), k.notes);
    }
    if (k.canonical) {
        EXPECT_EQ(by_plain, *k.canonical ? canonical(k.canonical) : by_melkonv);
    }
    if (k.canonical && !*k.melkonv) {
        EXPECT_EQ(by_melkonv, by_plain) << "melkonv reads it right";
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Variants, ::testing::ValuesIn(CASES), [](const auto& info) {
    std::string name = info.param.fixture;
    name = name.substr(0, name.find('.')) + "_song" + std::to_string(info.param.song);
    return name;
});

}  // namespace

namespace {

using Outcome = CommandResult;

class VariantRuns : public Arbeitsordner {
protected:
    void SetUp() override {
        Arbeitsordner::SetUp();
        zustand_zuruecksetzen();
    }
    Outcome esacconv(const std::string& arguments) {
        return run_command("'" + std::string(ESACCONV_PROGRAMM) + "' " + arguments);
    }
    // The files of a folder, name -> bytes.
    std::map<std::string, std::string> folder(const std::string& name) const {
        std::map<std::string, std::string> files;
        for (const auto& e : std::filesystem::directory_iterator(ordner_ / name))
            files[e.path().filename()] = lies(name + "/" + e.path().filename().string());
        return files;
    }
    static std::vector<std::string> fixtures() {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(VARIANTS)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// What melkonv's "Alle" writes for a collection, made here with its own reader and writers.
void as_melkonv_writes(const std::string& path, int16_t (*writer)()) {
    std::snprintf(dateiname, sizeof dateiname, "%s", path.c_str());
    MsgFlag = 1;
    for (int n = 1; n <= holetitel(dateiname); ++n) {
        holenaechste(n);
        writer();
    }
    MsgFlag = 0;
}

TEST_F(VariantRuns, MidAndTexStayMelkonvsAndEveryWarningNamesFileSongAndSignature) {
    for (const std::string& f : fixtures()) {
        const std::string path = VARIANTS + f;
        using Writer = int16_t (*)();
        for (const auto& [command, writer] : {std::pair<const char*, Writer>{"mid", midiconv},
                                              std::pair<const char*, Writer>{"tex", mtexconvert}}) {
            const std::string ref = std::string("ref-") + command + "-" + f, run = std::string("run-") + command + "-" + f;
            std::filesystem::create_directory(ref);
            std::filesystem::current_path(ref);
            zustand_zuruecksetzen();  // a run of its own, as esacconv's
            as_melkonv_writes(path, writer);
            std::filesystem::current_path(ordner_);
            const Outcome r = esacconv(std::string(command) + " -o '" + run + "' '" + path + "'");
            EXPECT_EQ(folder(run), folder(ref)) << command << " " << f;
            std::istringstream lines(r.errors);
            for (std::string l; std::getline(lines, l);) {
                // Its own lines name the file; the meter and file lines of mid name the song as before.
                const bool named = l.rfind("esacconv: " + path + ": ", 0) == 0 ||
                                   l.rfind("esacconv: " + path + " song ", 0) == 0 ||
                                   l.rfind("esacconv: song ", 0) == 0;
                EXPECT_TRUE(named) << f << ": " << l;
                if (l.rfind("esacconv: " + path + " song ", 0) == 0) {
                    EXPECT_NE(l.find("): "), std::string::npos) << "the signature in brackets: " << l;
                }
            }
        }
    }
}

// Where melkonv's columns misread the key, kern reads the words: every signature whole,
// the meter and the tonic, and nothing to warn about.
TEST_F(VariantRuns, KernReadsTheKeyByItsWords) {
    Outcome r = esacconv("kern -o k '" + VARIANTS + "KEYCOLS.QVL'");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errors, "");
    EXPECT_EQ(r.out, "K0001.krn\nK0002.krn\nK000003.krn\nK04.krn\nK0005.krn\n");
    for (const char* name : {"K0001.krn", "K0002.krn", "K000003.krn", "K04.krn", "K0005.krn"}) {
        const std::string k = lies(std::string("k/") + name);
        EXPECT_NE(k.find("*M3/4\n"), std::string::npos) << name << "\n" << k;
        EXPECT_NE(k.find("*G:\n"), std::string::npos) << name;
    }
    r = esacconv("kern '" + VARIANTS + "TONICS.QVL' 4");
    EXPECT_EQ(r.errors, "");
    EXPECT_NE(lies("T0004.krn").find("*k[b-e-a-]\n*E-:\n"), std::string::npos) << lies("T0004.krn");
}

// Files melkonv reads fewer songs of: kern numbers and writes every song the file holds and
// says once that the numbers are not melkonv's.
TEST_F(VariantRuns, KernWritesEverySongOfJoinedFilesAndOldMacLineEnds) {
    const struct {
        const char* fixture;
        const char* out;
        int melkonv_songs;
    } cases[] = {{"JOINED.QVL", "J0001.krn\nJ0002.krn\nJ0003.krn\n", 2}, {"CR.QVL", "Z0001.krn\nZ0002.krn\n", 1}};
    for (const auto& c : cases) {
        const std::string path = VARIANTS + c.fixture;
        const Outcome r = esacconv("kern -o k '" + path + "'");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.errors, "esacconv: " + path + ": the file holds " + std::to_string(std::count(r.out.begin(), r.out.end(), '\n')) +
                                " songs where melkonv counts " + std::to_string(c.melkonv_songs) +
                                ": they are numbered as the file holds them\n");
    }
}

}  // namespace

// The records are views into the collection's bytes, or into a copy of its own, which go
// with it when it moves: collections moved into a vector that grows (one shorter than a
// string keeps in itself, with a NUL and without; one with a byte-order mark) still read as
// they were read.
TEST(CollectionViews, ACollectionMovedKeepsItsRecords) {
    const std::string tiny("CUT[a\0b]\nMEL[1", 14);
    const std::string tiny_plain("CUT[y]\nMEL[2]", 13);
    std::vector<Collection> all;
    for (int i = 0; i < 30; ++i) {
        Collection c;
        collection_from_bytes("T" + std::to_string(i) + ".QVL",
                              i % 3 == 1 ? tiny : i % 3 == 2 ? tiny_plain : "\xEF\xBB\xBF" "CUT[x]\r\nKEY[K  4 G 3/4]\r\n", c);
        all.push_back(std::move(c));
    }
    for (size_t i = 0; i < all.size(); ++i) {
        const Collection& c = all[i];
        ASSERT_EQ(c.songs.size(), 1u);
        const Song& s = c.songs[0];
        if (i % 3 == 1) {
            EXPECT_EQ(s.title(), "a b");  // the NUL read as a blank
            ASSERT_NE(s.record("MEL"), nullptr);
            EXPECT_EQ(s.record("MEL")->text(), "1");
            EXPECT_EQ(c.by_melkonv_number(1), &s);
        } else if (i % 3 == 2) {
            EXPECT_EQ(s.title(), "y");
            ASSERT_NE(s.record("MEL"), nullptr);
            EXPECT_EQ(s.record("MEL")->text(), "2");
            EXPECT_EQ(s.record("MEL")->tag(), "MEL");
        } else {
            EXPECT_EQ(c.form.bom_at_start, 1);
            EXPECT_EQ(s.title(), "x");
            ASSERT_NE(s.record("KEY"), nullptr);
            EXPECT_EQ(s.record("KEY")->lines[0], "KEY[K  4 G 3/4]");
            EXPECT_EQ(s.records.size(), 2u);
        }
    }
}

// A song without a KEY record is read with the nearest one before it, found once for the
// collection, whatever case its tag has; the pointers survive the collection's move.
TEST(CollectionViews, EverySongKnowsTheKeyRecordItIsReadWith) {
    Collection read;
    collection_from_bytes("K.QVL",
                          "CUT[1]\nMEL[1]\nCUT[2]\nKEY[A  4 G 3/4]\nMEL[1]\nCUT[3]\nMEL[1]\n"
                          "CUT[4]\nMEL[1]\nCUT[5]\nkey[B  4 G 3/4]\nMEL[1]\nCUT[6]\nMEL[1]\n",
                          read);
    const Collection c = std::move(read);
    const struct {
        int key_song;
        const char* line;
    } expected[] = {{0, nullptr}, {2, "KEY[A  4 G 3/4]"}, {2, "KEY[A  4 G 3/4]"},
                    {2, "KEY[A  4 G 3/4]"}, {5, "key[B  4 G 3/4]"}, {5, "key[B  4 G 3/4]"}};
    ASSERT_EQ(c.songs.size(), std::size(expected));
    for (size_t i = 0; i < c.songs.size(); ++i) {
        const Song& s = c.songs[i];
        EXPECT_EQ(s.key_song, expected[i].key_song) << "song " << s.number;
        if (!expected[i].line) {
            EXPECT_EQ(s.key, nullptr) << "song " << s.number;
            continue;
        }
        ASSERT_NE(s.key, nullptr) << "song " << s.number;
        EXPECT_EQ(s.key, c.songs[static_cast<size_t>(s.key_song - 1)].record("KEY"));
        EXPECT_EQ(s.key->lines[0], expected[i].line);
    }
}

// An empty file has no bytes to look through for NULs, nor any song; a bare title tag is a
// song of empty fields, which load with nothing to copy.
TEST(CollectionViews, AnEmptyFileHoldsNoSongsABareTitleAnEmptyOne) {
    Collection c;
    collection_from_bytes("E.QVL", "", c);
    EXPECT_TRUE(c.songs.empty());
    EXPECT_EQ(c.melkonv_songs, 0);
    EXPECT_TRUE(c.form.final_line_end);
    EXPECT_EQ(c.by_melkonv_number(1), nullptr);

    collection_from_bytes("T.QVL", "CUT[", c);
    ASSERT_EQ(c.songs.size(), 1u);
    EXPECT_EQ(c.songs[0].title(), "");
    load_as(c, c.songs[0], Reading::plain);
    EXPECT_STREQ(signatur, "");
    EXPECT_EQ(melo[0].hoehe, HOEHE_ENDE);
}

// The split reads the bytes a block at a time: line ends of every kind and closing brackets
// on either side of a block's edge end lines and records as anywhere else.
TEST(CollectionViews, LinesEndAndRecordsCloseWhereverTheBlocksOfBytesBegin) {
    for (size_t pad = 0; pad < 140; ++pad) {
        const std::string blanks(pad % 70, ' ');
        const std::string text = std::string(pad, 'x') + "\nCUT[t]\r\nMEL[1 2" + blanks + "\r    3]\r\r\nTXT[a\r\n]";
        Collection c;
        collection_from_bytes("B.QVL", text, c);
        ASSERT_EQ(c.songs.size(), 1u) << pad;
        const Song& s = c.songs[0];
        EXPECT_EQ(s.title(), "t") << pad;
        ASSERT_EQ(s.records.size(), 3u) << pad;
        EXPECT_EQ(s.records[1].text(), "1 2" + blanks + "\n3") << pad;
        EXPECT_TRUE(s.records[1].closed) << pad;
        EXPECT_EQ(s.records[1].line, 3) << pad;
        EXPECT_EQ(s.records[2].text(), "a\n") << pad;
        EXPECT_EQ(s.records[2].line, 5) << pad;
        EXPECT_EQ(c.form.lf, 1u) << pad;
        EXPECT_EQ(c.form.crlf, 2u) << pad;
        EXPECT_EQ(c.form.cr, 1u) << pad;
        EXPECT_EQ(c.form.crcrlf, 1u) << pad;
        EXPECT_FALSE(c.form.final_line_end) << pad;
    }
}

// The plain reading looks at a melody's characters many at a time: a letter O and a
// character no melody holds are found wherever they stand, behind a group or not.
TEST(CollectionViews, EveryCharacterOfAMelodyIsLookedAtWhereverItStands) {
    for (size_t before = 0; before < 34; ++before)
        for (size_t behind : {0, 1, 5, 17}) {
            for (const char odd : {'O', 'x'}) {
                const std::string text = "CUT[t]\nKEY[K  4 G 4/4]\nMEL[1 2 3 4 5 6 7 1 2 3\n    (1 2 3)" +
                                         std::string(before, '1') + odd + std::string(behind, '2') + "]\n";
                Collection c;
                collection_from_bytes("M.QVL", text, c);
                ASSERT_EQ(c.songs.size(), 1u);
                std::string found;
                for (const Variant& v : load_as(c, c.songs[0], Reading::plain)) found += v.found + ": " + v.plain + "\n";
                const std::string expected =
                    odd == 'O' ? "the letter O for the rest 0 (line 4): \n"
                               : "the character 'x' in the melody (line 4): the melody ends there, " + std::to_string(behind) +
                                     (behind == 1 ? " note or rest" : " notes and rests") + " behind it not read\n";
                EXPECT_EQ(found, expected) << before << " " << behind << " " << odd;
            }
        }
}

// A title becomes code page 437 whatever its length and wherever its first letter beyond
// ASCII stands; one of ASCII alone stays as it is.
TEST(CollectionViews, ATitlesCodePageIsFoundWhereverItsLettersStand) {
    for (size_t before = 0; before < 20; ++before)
        for (size_t behind : {0, 1, 7, 8, 9}) {
            std::string found_in;
            std::string ascii = std::string(before, 'a') + std::string(behind, 'b');
            const std::string kept = ascii;
            cp437_in_place(ascii, found_in);
            EXPECT_EQ(ascii, kept);
            EXPECT_EQ(found_in, "");
            std::string utf8 = std::string(before, 'a') + "\xC3\xA4" + std::string(behind, 'b');
            cp437_in_place(utf8, found_in);
            EXPECT_EQ(utf8, std::string(before, 'a') + "\x84" + std::string(behind, 'b')) << before << " " << behind;
            EXPECT_EQ(found_in, "UTF-8") << before << " " << behind;
        }
}
