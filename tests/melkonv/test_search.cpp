// The search engine: every query word on a small collection, the places it finds, and the
// one-line error of each kind of wrong word.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "melkonv/core/melcore.h"

namespace {

// Song 1 in G major, 3/4: D E F# G | rest | G B A G, two phrases, eighths as smallest value.
// Song 2 in A minor, 2/4: A C (tied over) E, sixteenths as smallest value.
const char COLLECTION[] =
    "TEST\r\n\r\n"
    "CUT[Eins]\r\nREG[Deutschland, Baden]\r\nKEY[T0001   8  G 3/4]\r\n"
    "MEL[5_6_7_ +1__ 0_\r\n    +1_3_2_ 1__. //]\r\n>>\r\n\r\n"
    "CUT[Zwei]\r\nTRD[Frankreich]\r\nKEY[T0002  16  A 2/4]\r\n"
    "MEL[1__ 3b__^__ 5__ //]\r\n>>\r\n";

using Words = std::vector<std::pair<std::string, std::string>>;

// The places found in each song, "1:4 2:" for place 4 in song 1 and nothing in song 2.
std::string found(const Words& words) {
    SearchQuery q;
    std::string error;
    if (!parse_query(words, q, error)) return "error: " + error;
    const CollectionText c = scan_collection(COLLECTION);
    std::string out;
    for (size_t n = 1; n <= c.songs.size(); ++n) {
        out += (n > 1 ? " " : "") + std::to_string(n) + ":";
        const std::vector<size_t> at = search_song(q, c, n);
        for (size_t i = 0; i < at.size(); ++i) out += (i ? "," : "") + std::to_string(at[i]);
    }
    return out;
}

struct Case {
    Words words;
    const char* places;
};

class SearchWords : public ::testing::TestWithParam<Case> {};

TEST_P(SearchWords, FindTheirPlaces) { EXPECT_EQ(found(GetParam().words), GetParam().places); }

INSTANTIATE_TEST_SUITE_P(
    Search, SearchWords,
    ::testing::Values(
        Case{{{"--pitch", "d e fis g"}}, "1:1 2:"}, Case{{{"--pitch", "D E F# G"}}, "1:1 2:"},
        Case{{{"--pitch", "g h a g"}}, "1:5 2:"}, Case{{{"--pitch", "g b a g"}}, "1:5 2:"},
        Case{{{"--pitch", "g b"}}, "1:5 2:"}, Case{{{"--pitch", "g es"}}, "1: 2:"},
        Case{{{"--pitch", "a c e"}}, "1: 2:1"}, Case{{{"--pitch", "a his e"}}, "1: 2:1"},
        Case{{{"--degree", "5 6 7 1"}}, "1:1 2:"}, Case{{{"--degree", "1 3b 5"}}, "1: 2:1"},
        Case{{{"--degree", "1 b3 +5"}}, "1: 2:1"}, Case{{{"--degree", "1 3"}}, "1:5 2:"},
        Case{{{"--degree", "8"}}, "1:4,5,8 2:1"}, Case{{{"--interval", "+2 +2 +1"}}, "1:1 2:"},
        Case{{{"--interval", "-2 -2"}}, "1:6 2:"}, Case{{{"--interval", "0"}}, "1:4 2:"},
        Case{{{"--interval", "3 4"}}, "1: 2:1"}, Case{{{"--step", "+1 +1 +1"}}, "1:1 2:"},
        Case{{{"--step", "-5 -1"}}, "1:5 2:"}, Case{{{"--step", "+2 +2"}}, "1: 2:1"}, Case{{{"--contour", "UUU"}}, "1:1 2:"},
        Case{{{"--contour", "s d d"}}, "1:4 2:"}, Case{{{"--contour-fine", "Dd"}}, "1:5 2:"},
        Case{{{"--contour-fine", "UU"}}, "1: 2:1"}, Case{{{"--contour-fine", "uuu"}}, "1:1 2:"},
        Case{{{"--rhythm", "4 4 4 2"}}, "1:1 2:"}, Case{{{"--rhythm", "4 2 4"}}, "1:3 2:1"},
        Case{{{"--rhythm", "2 4"}}, "1:4 2:2"}, Case{{{"--rhythm", "4 4 2."}}, "1:6 2:"},
        Case{{{"--rhythm", "2 r4 4"}, {"--rests", ""}}, "1:4 2:"},
        Case{{{"--rests", ""}, {"--pitch", "g r g"}}, "1:4 2:"}, Case{{{"--pitch", "g g"}}, "1:4 2:"},
        Case{{{"--rests", ""}, {"--pitch", "g g"}}, "1: 2:"}, Case{{{"--rests", ""}, {"--interval", "0"}}, "1: 2:"},
        Case{{{"--start", ""}, {"--degree", "5 6"}}, "1:1 2:"}, Case{{{"--start", ""}, {"--degree", "6 7"}}, "1: 2:"},
        Case{{{"--phrase-end", ""}, {"--degree", "7 1"}}, "1:3 2:"},
        Case{{{"--phrase-end", ""}, {"--degree", "5 6"}}, "1: 2:"},
        Case{{{"--phrase-end", ""}, {"--degree", "1"}}, "1:4,8 2:"},
        Case{{{"--degree", "5 6"}, {"--rhythm", "4 4"}}, "1:1 2:"},
        Case{{{"--degree", "5 6"}, {"--rhythm", "8 8"}}, "1: 2:"}, Case{{{"--meter", "2/4"}}, "1: 2:1"},
        Case{{{"--meter", "3/4"}, {"--degree", "1"}}, "1:4,5,8 2:"}, Case{{{"--meter", "free"}}, "1: 2:"},
        Case{{{"--mode", "minor"}}, "1: 2:1"}, Case{{{"--mode", "major"}}, "1:1 2:"}, Case{{{"--key", "G"}}, "1:1 2:"},
        Case{{{"--key", "a"}}, "1: 2:1"}, Case{{{"--signature", "t*2"}}, "1: 2:1"},
        Case{{{"--signature", "T000?"}}, "1:1 2:1"}, Case{{{"--field", "REG=deutschland"}}, "1:1 2:"},
        Case{{{"--field", "trd=Frank"}}, "1: 2:1"}, Case{{{"--field", "CMT=x"}}, "1: 2:"},
        Case{{{"--title", "WEI"}}, "1: 2:1"}));

struct WrongWord {
    Words words;
    const char* quoted;  // what the one line of the error must quote
};

class SearchErrors : public ::testing::TestWithParam<WrongWord> {};

TEST_P(SearchErrors, QuoteTheWrongWordOnOneLine) {
    SearchQuery q;
    std::string error;
    ASSERT_FALSE(parse_query(GetParam().words, q, error));
    EXPECT_NE(error.find(GetParam().quoted), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Search, SearchErrors,
    ::testing::Values(WrongWord{{{"--pitch", "c x"}}, "'x'"}, WrongWord{{{"--pitch", "c cis2"}}, "'cis2'"},
                      WrongWord{{{"--pitch", ""}}, "''"}, WrongWord{{{"--degree", "5 9"}}, "'9'"},
                      WrongWord{{{"--degree", "0"}}, "'0'"}, WrongWord{{{"--interval", "+2 up"}}, "'up'"},
                      WrongWord{{{"--interval", "+2+2"}}, "'+2+2'"}, WrongWord{{{"--step", "1.5"}}, "'1.5'"},
                      WrongWord{{{"--contour", "UXD"}}, "'X' in 'UXD'"},
                      WrongWord{{{"--contour-fine", "uxd"}}, "'x' in 'uxd'"},
                      WrongWord{{{"--rhythm", "4 5"}}, "'5'"}, WrongWord{{{"--rhythm", "32."}}, "'32.'"},
                      WrongWord{{{"--rhythm", "4 r4"}}, "'r4'"}, WrongWord{{{"--pitch", "r"}}, "'r'"},
                      WrongWord{{{"--meter", "3-4"}}, "'3-4'"}, WrongWord{{{"--meter", "3/4"}, {"--meter", "2/4"}}, "'2/4'"},
                      WrongWord{{{"--mode", "lydian"}}, "'lydian'"}, WrongWord{{{"--key", "Q"}}, "'Q'"},
                      WrongWord{{{"--field", "REG"}}, "'REG'"}, WrongWord{{{"--field", "=x"}}, "'=x'"},
                      WrongWord{{{"--title", ""}}, "''"}, WrongWord{{{"--signature", ""}}, "''"},
                      WrongWord{{{"--start", ""}}, "--start"}, WrongWord{{{"--rests", "yes"}}, "'yes'"},
                      WrongWord{{{"--bogus", "x"}}, "'--bogus'"}, WrongWord{{}, "no query"}));

TEST(Search, NotesMergeTiesAndMarkPhraseEnds) {
    const CollectionText c = scan_collection(COLLECTION);
    load_song(c, 2);
    const std::vector<SearchNote> notes = search_notes();
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[1].pitch, 72);
    EXPECT_EQ(notes[1].duration, 48);
    EXPECT_EQ(notes[1].degree, 3);
    EXPECT_EQ(notes[1].degree_alter, -1);
    EXPECT_TRUE(notes[2].phrase_end);
    load_song(c, 1);
    int rests = 0, ends = 0;
    for (const SearchNote& n : search_notes()) rests += n.rest, ends += n.phrase_end;
    EXPECT_EQ(rests, 1);
    EXPECT_EQ(ends, 2);
}

TEST(Search, RecordsOfASongReachFromTheSongBeforeToItsEnd) {
    const CollectionText c = scan_collection(std::string("\xEF\xBB\xBF") + "LABEL\nCMT[vorne]\nCUT[A\n  zweite Zeile]\n"
                                             "KEY[X1 4 C 4/4]\nMEL[1 2\n    3 //]\n>>\nSRC[vor B]\ncut[B]\nKEY[X2]\n");
    ASSERT_EQ(c.songs.size(), 1u) << "the reader knows only the upper-case CUT[";
    const std::vector<SongRecord> r = song_records(c, 1);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].tag, "CMT");
    EXPECT_EQ(r[1].value, "A\nzweite Zeile");
    EXPECT_EQ(r[3].tag, "MEL");
    EXPECT_EQ(r[3].value, "1 2\n3 //");
}

}  // namespace
