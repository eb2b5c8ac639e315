// DOS text files read and written as the run-time library's text mode does.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pc/dos/dos_text.h"

namespace {

// Checks how dos_fgets and dos_fputs treat line ends and the end mark, on streams held in memory.
// Each table row becomes an fmemopen stream that is read until null, and the pieces collected on
// the way must equal the expected list. The writing test sends strings to an open_memstream buffer
// and compares the bytes after closing.
struct Lesefall {
    const char* name;
    std::string datei;
    int groesse;                      // buffer of dos_fgets
    std::vector<std::string> stuecke; // what the reads give, until null
};

class DosTextRead : public ::testing::TestWithParam<Lesefall> {};

TEST_P(DosTextRead, GivesThePiecesOfTextMode) {
    const Lesefall& f = GetParam();
    // fmemopen wants a writable buffer and the parameter is const, so the stream runs over a copy,
    // which must outlive it.
    std::string file_text = f.datei;
    FILE* d = fmemopen(file_text.data(), file_text.size(), "rb");
    ASSERT_NE(d, nullptr);
    std::vector<std::string> gelesen;
    std::vector<char> puffer(static_cast<size_t>(f.groesse));
    while (pc::dos_fgets(puffer.data(), f.groesse, d)) gelesen.emplace_back(puffer.data());
    // The end stays the end.
    EXPECT_EQ(pc::dos_fgets(puffer.data(), f.groesse, d), nullptr);
    std::fclose(d);
    EXPECT_EQ(gelesen, f.stuecke);
}

// The size counts the closing zero: size 4 gives at most three characters, so "abcdefg\r\n" comes
// as "abc", "def", "g\n". The literal after \x1A is split off because the d of "drei" is a hex
// digit and would join the escape.
INSTANTIATE_TEST_SUITE_P(
    Dos, DosTextRead,
    ::testing::Values(
        Lesefall{"crlf_is_a_line_feed", "eins\r\nzwei\r\n", 100, {"eins\n", "zwei\n"}},
        Lesefall{"lone_cr_and_lf_stay", "a\rb\nc", 100, {"a\rb\n", "c"}},
        Lesefall{"cr_at_the_end_stays", "a\r", 100, {"a\r"}},
        Lesefall{"long_lines_come_in_pieces", "abcdefg\r\n", 4, {"abc", "def", "g\n"}},
        Lesefall{"crlf_across_a_piece_border", "ab\r\ncd", 3, {"ab", "\n", "cd"}},
        Lesefall{"end_mark_ends_the_file", "eins\r\nzw\x1A" "drei\r\n", 100, {"eins\n", "zw"}},
        Lesefall{"end_mark_after_cr", "x\r\x1A" "y", 100, {"x\r"}},
        Lesefall{"empty_file", "", 100, {}}),
    [](const ::testing::TestParamInfo<Lesefall>& i) { return std::string(i.param.name); });

TEST(DosText, WritingTurnsEveryLineFeedIntoCrLf) {
    char* file_text = nullptr;
    size_t groesse = 0;
    FILE* d = open_memstream(&file_text, &groesse);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(pc::dos_fputs("eins\nzwei\r", d));
    EXPECT_TRUE(pc::dos_fputs("\n\n", d));
    // Closing flushes the stream and settles file_text and groesse, so it has to come before the
    // comparison.
    std::fclose(d);
    EXPECT_EQ(std::string(file_text, groesse), "eins\r\nzwei\r\r\n\r\n");
    // The buffer of open_memstream belongs to the caller even after fclose.
    std::free(file_text);
}

}  // namespace
