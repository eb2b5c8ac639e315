// The search engine: every query word on a small collection, the places it finds, and the
// one-line error of each kind of wrong word.
#include <ostream>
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

// The collection read as esacconv reads a file, from memory.
Collection collection_of(const std::string& bytes) {
    Collection c;
    collection_from_bytes("TEST.QVL", bytes, c);
    return c;
}

// The places found in each song, "1:4 2:" for place 4 in song 1 and nothing in song 2.
std::string found(const Words& words) {
    // A query that does not parse comes back as text, so a wrong word in the table fails with its
    // parse error in view and not as an empty list.
    SearchQuery q;
    std::string error;
    if (!parse_query(words, q, error)) return "error: " + error;
    const Collection c = collection_of(COLLECTION);
    std::string out;
    for (const Song& s : c.songs) {
        out += (s.number > 1 ? " " : "") + std::to_string(s.number) + ":";
        // Places count from 1 and, without --rests, pass over rests: in song 1 the G before the
        // rest is 4 and the G after it is 5.
        const std::vector<size_t> at = search_song(q, c, s);
        for (size_t i = 0; i < at.size(); ++i) out += (i ? "," : "") + std::to_string(at[i]);
    }
    return out;
}

// The option words and the exact text found() must return for them. A song without a match still
// appears with its number, as song 2 does in "1:1 2:".
struct Case {
    Words words;
    const char* places;
};

// How a case reads in test names and failures: its words.
std::string described(const Words& words) {
    std::string d;
    // An empty value is left out, so a switch reads as --rests alone, while a word with a value
    // reads as --pitch 'g g'.
    for (const auto& [option, value] : words) d += (d.empty() ? "" : " ") + option + (value.empty() ? "" : " '" + value + "'");
    return d.empty() ? "(none)" : d;
}
// GoogleTest finds this function through the type of its argument, so it has to stay in the
// namespace of Case. Without it a failure would show the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << described(c.words); }

class SearchWords : public ::testing::TestWithParam<Case> {};

// Whole strings are compared, so one place too many in either song fails just like a missing one.
TEST_P(SearchWords, FindTheirPlaces) { EXPECT_EQ(found(GetParam().words), GetParam().places); }

// Degrees ignore the octave: 8 finds the three Gs of song 1, and "1 3" matches the fall from the
// high G to B at place 5, which as a step is -5. Words about the song alone, such as --meter 2/4,
// give place 1; beside melody words they act as a filter. Degree and rhythm given together must
// match at the same place. With --rests the rest counts as an element, so "g g" is found at 4
// without it and nowhere with it, where "g r g" matches instead. --phrase-end tests the last note
// of the match: "7 1" starts at 3 and ends at 4.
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

void PrintTo(const WrongWord& w, std::ostream* os) { *os << described(w.words); }

class SearchErrors : public ::testing::TestWithParam<WrongWord> {};

TEST_P(SearchErrors, QuoteTheWrongWordOnOneLine) {
    SearchQuery q;
    std::string error;
    // Stops the test if the query is accepted, since there would be no error text to examine.
    ASSERT_FALSE(parse_query(GetParam().words, q, error));
    // Just the quoted part is fixed, so the rest of the wording may change without touching the
    // table.
    EXPECT_NE(error.find(GetParam().quoted), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

// An empty value is quoted as ''. In a contour, which is written without blanks, the error names
// both the letter and the whole word. A rest in --pitch or --rhythm is wrong unless --rests is
// given, and the search cases show that --rests may come after the word that needs it. When
// --meter is given twice, the second value is the one quoted. --start needs a melody word beside
// it, --rests takes no value, and a query without words is refused as well.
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
    const Collection c = collection_of(COLLECTION);
    // search_notes() takes no argument and reads what load_as left behind, so the song must be
    // loaded first, and loaded anew before the second half of the test.
    load_as(c, c.songs[1], Reading::plain);
    const std::vector<SearchNote> notes = search_notes();
    // Four signs of length but three notes: the tie joins both halves of the C. The test must stop
    // on another count, because the lines below index into the vector.
    ASSERT_EQ(notes.size(), 3u);
    // The tonic A is 69, and the flat third lies three semitones above it: 72.
    EXPECT_EQ(notes[1].pitch, 72);
    // A quarter is 24 ticks. With sixteenths as smallest value 3b__ is a quarter, and the tied __
    // adds another: 24 + 24 = 48.
    EXPECT_EQ(notes[1].duration, 48);
    EXPECT_EQ(notes[1].degree, 3);
    EXPECT_EQ(notes[1].degree_alter, -1);
    EXPECT_TRUE(notes[2].phrase_end);
    load_as(c, c.songs[0], Reading::plain);
    int rests = 0, ends = 0;
    // The rest has an entry of its own in the list but is no phrase end, although it closes the
    // first line; the G before it carries the mark.
    for (const SearchNote& n : search_notes()) rests += n.rest, ends += n.phrase_end;
    EXPECT_EQ(rests, 1);
    EXPECT_EQ(ends, 2);
}

TEST(Search, PlainMeaningOfAVariantIsSearched) {
    // A tonic in two letters one column off, 'O' for the rest, a lower-case melody record.
    const Collection c = collection_of("CUT[V]\nKEY[V0001   4   Eb 3/4]\nmel[1 O 3 5 //]\n>>\n");
    SearchQuery q;
    std::string error;
    ASSERT_TRUE(parse_query({{"--pitch", "es g b"}, {"--key", "Eb"}}, q, error)) << error;
    // Eb, G and B flat are found across the rest, because --rests is not given. Here "b" means B
    // flat, while "g b a g" above finds B natural. The braces make a vector holding the one place
    // 1.
    EXPECT_EQ(search_song(q, c, c.songs[0]), std::vector<size_t>{1});
}

TEST(Search, RecordTextBecomesUtf8) {
    // A lone 0x84 is no valid UTF-8, so the bytes must be converted; in code page 437 it is the a
    // umlaut.
    EXPECT_EQ(record_utf8("H\x84nschen"), "H\xC3\xA4nschen") << "code page 437";
    EXPECT_EQ(record_utf8("H\xC3\xA4nschen"), "H\xC3\xA4nschen") << "UTF-8 stays";
    // 0xE4 would open a three-byte UTF-8 sequence, but an "n" follows, so the text cannot be UTF-8
    // and the byte is read as Latin-1.
    EXPECT_EQ(record_utf8("H\xE4nschen"), "H\xC3\xA4nschen") << "Latin-1";
    EXPECT_EQ(record_utf8("plain"), "plain");
}

}  // namespace
