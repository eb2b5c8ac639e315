// Glyph row rules, slant, bold, colour rule and centring, on fonts with known glyphs.
#include <set>
#include <utility>

#include "gra_fixture.h"
#include "pc/hw/vga.h"

namespace {

using gratest::at;
using gratest::pixels_of;
using Pixels = std::set<std::pair<int, int>>;

// Test glyphs: 1 a bar in the leftmost column, 2 only its first row's leftmost pixel,
// 255 all set; the others a pattern of their own.
uint8_t glyph_row(int g, int k) {
    // Bit 7 is the leftmost pixel of a row.
    if (g == 1) return 0x80;
    if (g == 2) return k == 0 ? 0x80 : 0;
    if (g == 255) return 0xFF;
    // Cut to a byte: glyph 3 has 3 ^ 37 = 38 in row 1. In any given row two different pattern
    // glyphs differ, so a mixed-up character shows.
    return uint8_t(g ^ (k * 37));
}

// Runs the text functions on fonts made from glyph_row, so that expected pixels can be worked out
// by hand.
class Text : public gratest::GraTest {
protected:
    bool start_gra() override {
        gratest::write_font("NORM8X16.FNT", 16, glyph_row);
        gratest::write_font("NORM8X8.FNT", 8, glyph_row, 256 * 8);
        // Glyph 1 is solid in this font only, so that the narrow cell's right edge can be seen: of
        // the eight bits set, six may appear.
        gratest::write_font("NORM6X12.FNT", 12, [](int g, int k) { return g == 1 ? uint8_t(0xFF) : glyph_row(g, k); },
                            256 * 12);
        return true;
    }
    // The set is ordered by x, then y: its first element has the smallest x, and its last is the
    // lowest pixel of the rightmost column, not necessarily the lowest of all.
    static Pixels drawn(int c = 1) {
        auto v = pixels_of(c);
        return Pixels(v.begin(), v.end());
    }
};

// Slant offset of cell row r: one step left after rows 1, 5, 9, 13.
int slant(int r) { return r <= 1 ? 0 : -((r + 2) / 4); }

TEST_F(Text, LargeGlyphDrawsItsFirstRowTwiceAnd17RowsInAll) {
    // Cell row 0 and cell row 1 both show glyph row 0, and from there cell row r shows glyph row r
    // - 1. Glyph 2, with a single pixel, therefore gives two.
    GrCharxy(100, 50, 2, 1, 0);
    EXPECT_EQ(drawn(), (Pixels{{100, 50}, {100, 51}}));

    pc::video_reset();
    GrCharxy(100, 50, 1, 1, 0);
    Pixels bar;
    for (int r = 0; r <= 16; ++r) bar.insert({100, 50 + r});
    EXPECT_EQ(drawn(), bar);
}

TEST_F(Text, AttributesShiftAndWidenEveryRow) {
    struct Case { int attrib; bool bold, slanted; };
    // Bit 0 of the attribute is bold, bit 1 slanted. Bold sets every pixel again one column to the
    // right, after the slant has been applied.
    for (Case c : {Case{1, true, false}, Case{2, false, true}, Case{3, true, true}}) {
        pc::video_reset();
        GrCharxy(100, 50, 1, 1, c.attrib);
        Pixels expected;
        for (int r = 0; r <= 16; ++r) {
            int x = 100 + (c.slanted ? slant(r) : 0);
            expected.insert({x, 50 + r});
            if (c.bold) expected.insert({x + 1, 50 + r});
        }
        EXPECT_EQ(drawn(), expected) << "attribute " << c.attrib;
    }
    // Checks the helper itself: (16 + 2) / 4 = 4, (5 + 2) / 4 = 1 and (6 + 2) / 4 = 2, each in
    // whole numbers.
    EXPECT_EQ(slant(16), -4);
    EXPECT_EQ(slant(5), -1);
    EXPECT_EQ(slant(6), -2);
}

TEST_F(Text, SmallGlyphNeverTouchesItsTopRow) {
    GrChar8x8xy(100, 50, 1, 1, 2);
    Pixels expected;
    // Glyph row k stands in cell row k + 1 and is not doubled. The slant counts cell rows, so the
    // first glyph row stays at x = 100 and the second already moves left.
    for (int r = 1; r <= 8; ++r) expected.insert({100 + slant(r), 50 + r});
    EXPECT_EQ(drawn(), expected);
    EXPECT_EQ(at(100 - 2, 58), 1);  // rows 6-8 stand two to the left
}

TEST_F(Text, NarrowGlyphUsesSixColumnsAndRowsOneToTwelve) {
    GrChar6x12xy(100, 50, 1, 1, 0);
    auto v = drawn();
    EXPECT_EQ(v.size(), 6u * 12u);
    EXPECT_EQ(v.begin()->first, 100);
    EXPECT_EQ(v.rbegin()->first, 105);
    for (auto [x, y] : v) EXPECT_TRUE(y >= 51 && y <= 62) << y;

    pc::video_reset();
    GrChar6x12xy(100, 50, 1, 1, 2);
    for (int r = 1; r <= 12; ++r) EXPECT_EQ(at(100 + slant(r), 50 + r), 1) << r;
    // slant(12) is -(14 / 4) = -3, so the six columns run from 97 to 102 and 103 stays empty.
    EXPECT_EQ(at(97, 62), 1);  // rows 10-12 at -3
    EXPECT_EQ(at(102, 62), 1);
    EXPECT_EQ(at(103, 62), 0);
}

TEST_F(Text, DoubleSizeDrawsDiagonalPairs) {
    // Cell row r starts at y = 50 + 2r, and each glyph pixel becomes two points, the second one
    // right and one down. The doubled first row of glyph 2 gives r = 0 and r = 1.
    GrCharBxy(100, 50, 2, 1);
    EXPECT_EQ(drawn(), (Pixels{{100, 50}, {101, 51}, {100, 52}, {101, 53}}));
    pc::video_reset();
    GrCharBxy(100, 50, 1, 1);
    auto v = drawn();
    EXPECT_EQ(v.size(), 34u);  // 17 rows, two points each: rows 50 to 83
    EXPECT_EQ(v.rbegin()->second, 83);
}

TEST_F(Text, LastGlyphLosesItsLastTwoRows) {
    GrCharxy(100, 50, 255, 1, 0);
    auto v = drawn();
    // All 16 rows of glyph 255 are set in the font, so the missing rows come from the drawing:
    // rows 50 to 64 instead of 50 to 66.
    EXPECT_EQ(v.size(), 15u * 8u);
    EXPECT_EQ(v.rbegin()->second, 64);
}

TEST_F(Text, NegativeCharacterValuesAreCodePageBytes) {
    // -31 + 256 = 225 = 0xE1, the value a signed char holds for that byte.
    GrCharxy(100, 50, -31, 1, 0);
    Pixels negative = drawn();
    pc::video_reset();
    GrCharxy(100, 50, 225, 1, 0);
    // Without this, two blank screens would count as equal.
    EXPECT_FALSE(negative.empty());
    EXPECT_EQ(negative, drawn());
    pc::video_reset();
    GrTextxy(100, 50, "\xE1", 1, 0);
    EXPECT_EQ(negative, drawn());
}

TEST_F(Text, ValuesOutsideTheGlyphTableDrawNothing) {
    // 256 is the first value above the table; -257 would still be -1 after adding 256.
    GrCharxy(100, 50, 256, 1, 0);
    GrCharxy(100, 50, -257, 1, 0);
    GrChar8x8xy(100, 50, 1000, 1, 0);
    EXPECT_EQ(gratest::count_nonzero(), 0);
}

TEST_F(Text, ColourRuleAndTransparency) {
    for (int y = 40; y < 80; ++y) GrHLine(90, 200, y, 7);
    GrTextxy(100, 50, "\x01", 0, 0);  // colour screen: colour 1 whatever the argument
    EXPECT_EQ(at(100, 50), 1);
    // Unset glyph pixels leave the background as it is; the teletype test below expects the
    // opposite.
    EXPECT_EQ(at(101, 50), 7);

    Hercules = 1;
    GrTextxy(120, 50, "\x01", 0, 0);  // monochrome rule: the caller's colour
    EXPECT_EQ(at(120, 50), 0);
    EXPECT_EQ(at(121, 50), 7);
    // The small font follows the same colour rule, and its empty top row leaves the 7 at y = 50.
    GrText8x8xy(140, 50, "\x01", 9, 0);
    EXPECT_EQ(at(140, 51), 9);
    EXPECT_EQ(at(140, 50), 7);
}

TEST_F(Text, StringsAdvanceByTheirCellWidth) {
    GrTextxy(100, 50, "\x01\x01", 1, 0);
    EXPECT_EQ(at(108, 60), 1);
    pc::video_reset();
    // Cells are 8 pixels wide in the large font, 6 here, giving x = 100, 106 and 112, and 16 in
    // double size.
    GrText6x12xy(100, 50, "\x02\x02\x02", 1, 0);
    EXPECT_EQ(drawn(), (Pixels{{100, 51}, {106, 51}, {112, 51}}));
    pc::video_reset();
    GrTextBxy(100, 50, "\x02\x02", 1);
    EXPECT_EQ(at(116, 50), 1);
}

TEST_F(Text, CentringOffsets) {
    using Centre = void (*)(int, int, const char*, int, int);
    using Plain = void (*)(int, int, const char*, int, int);
    struct Case { Centre centre; Plain plain; int x, y; };
    // Half the text width is taken off x: four characters of 8 give 100 - 16 = 84, four of 6 give
    // 100 - 12 = 88. The y offsets are 8, 4 and 4, so the 6 x 12 text moves up by 4 and not by
    // half its 12 rows.
    const Case cases[] = {
        {GrCenterTextxy, GrTextxy, 84, 42},
        {GrCenterText8x8xy, GrText8x8xy, 84, 46},
        {GrCenterText6x12xy, GrText6x12xy, 88, 46},
    };
    for (const Case& c : cases) {
        pc::video_reset();
        c.centre(100, 50, "Okay", 1, 0);
        Pixels centred = drawn();
        pc::video_reset();
        c.plain(c.x, c.y, "Okay", 1, 0);
        EXPECT_FALSE(centred.empty());
        EXPECT_EQ(centred, drawn()) << c.x << "," << c.y;
    }
    pc::video_reset();
    GrCenterText6x12xy(100, 50, "Okay", 1, 0);
    auto v = pixels_of(1);
    int top = 999, bottom = 0;
    for (auto [x, y] : v) top = std::min(top, y), bottom = std::max(bottom, y);
    // Starting at y = 46 with an empty top row, the glyphs can fill only rows 47 to 58.
    EXPECT_GE(top, 47);
    EXPECT_LE(bottom, 58);

    pc::video_reset();
    GrCenterTextBxy(100, 50, "Ok", 1);
    Pixels centred = drawn();
    pc::video_reset();
    // Two characters of 16 pixels give x = 100 - 16 = 84; y moves up by 8 as for the normal size,
    // although the glyphs are twice as high.
    GrTextBxy(84, 42, "Ok", 1);
    EXPECT_EQ(centred, drawn());
}

}  // namespace

namespace {

// The teletype draws each character's whole 8 x 16 cell at the text cursor, the glyph
// rows one to one, in the text colour on 0, and moves on a cell.
TEST_F(Text, TeletypeDrawsTheLargeFontAtTheTextCursor) {
    // Lies in the first cell, where glyph 1 has no pixel, so it disappears only if the background
    // is painted too.
    pc::putpixel(26, 40, 7);
    // Column 3, row 2 in cells of 8 x 16 is pixel 24, 32.
    GrCursor(3, 2);
    GrText("\x01\x02", 5);
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(at(24, 32 + k), 1) << k;
        EXPECT_EQ(at(32, 32 + k), k == 0 ? 1 : 0) << k;
    }
    EXPECT_EQ(at(26, 40), 0) << "the cell's background";
    // 16 pixels of the bar and one of glyph 2, whose first row is not doubled here.
    EXPECT_EQ(drawn().size(), 17u);
    GrChar(1, 1);
    // Column 3 + 2 = 5 starts at x = 40, and y = 47 is the last row of the cell.
    EXPECT_EQ(at(40, 47), 1) << "the cursor moved on by two cells";
}

}  // namespace
