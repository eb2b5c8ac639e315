// Tests of the video chip: modes, the DAC, drawing, viewports and images.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "pc/hw/vga.h"

namespace {

// Draws with the video calls and checks the colour indices they leave in the framebuffer, or the
// RGB values these become through the DAC. SetUp resets the video state and selects colour 15
// before each test, since that state is shared by the whole process. Several tests reset again
// halfway, so that pixels of one shape cannot be counted for the next; colour and fill style are
// then set anew where the next shape depends on them.
class Vga : public ::testing::Test {
protected:
    void SetUp() override {
        pc::video_reset();
        pc::setcolor(15);
    }
    // Takes absolute screen coordinates, unlike getpixel, which is relative to the viewport. There
    // is no range check, so x and y must lie on the screen.
    static int at(int x, int y) { return pc::framebuffer()[y * pc::SCREEN_W + x]; }
    // Every pixel of colour `c` on the screen.
    static std::set<std::pair<int, int>> pixels_of(int c) {
        std::set<std::pair<int, int>> s;
        for (int y = 0; y < pc::SCREEN_H; ++y)
            for (int x = 0; x < pc::SCREEN_W; ++x)
                if (at(x, y) == c) s.insert({x, y});
        return s;
    }
    // Each comparison adds 0 or 1. This avoids building a set when a test needs only the number,
    // as after a full-screen fill.
    static int count_of(int c) {
        int n = 0;
        for (int i = 0; i < pc::SCREEN_W * pc::SCREEN_H; ++i) n += pc::framebuffer()[i] == c;
        return n;
    }
};

TEST_F(Vga, ModeConstants) {
    EXPECT_EQ(pc::getmaxx(), 639);
    EXPECT_EQ(pc::getmaxy(), 479);
    EXPECT_STREQ(pc::getdrivername(), "EGAVGA");
}

// The expected count is the longer of the two distances plus one: (30, 40) to (10, 45) spans 20
// columns and 5 rows, so 21 pixels. A line from a point to itself is one pixel.
TEST_F(Vga, LinesIncludeBothEndsInEveryDirection) {
    struct Case { int x1, y1, x2, y2; size_t count; };
    const Case cases[] = {
        {10, 10, 20, 10, 11}, {20, 10, 10, 10, 11}, {5, 5, 5, 0, 6},
        {0, 0, 7, 7, 8},      {30, 40, 10, 45, 21}, {3, 3, 3, 3, 1},
    };
    for (const Case& c : cases) {
        pc::video_reset();
        pc::setcolor(9);
        pc::line(c.x1, c.y1, c.x2, c.y2);
        const auto set = pixels_of(9);
        EXPECT_EQ(set.size(), c.count) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        EXPECT_TRUE(set.count({c.x1, c.y1}));
        EXPECT_TRUE(set.count({c.x2, c.y2}));
    }
}

// Columns 10 to 15 give two edges of 6 pixels. Rows 20 to 24 give two sides of 5, of which the
// corners are already counted, so 3 each: 18 in all.
TEST_F(Vga, RectangleOutlineOnly) {
    pc::setcolor(3);
    pc::rectangle(10, 20, 15, 24);
    EXPECT_EQ(pixels_of(3).size(), 2u * 6 + 2u * 3);
    EXPECT_EQ(at(10, 20), 3);
    EXPECT_EQ(at(15, 24), 3);
    EXPECT_EQ(at(12, 22), 0);
}

TEST_F(Vga, CircleIsSymmetricAndTouchesItsRadius) {
    pc::setcolor(2);
    pc::circle(100, 100, 10);
    const auto set = pixels_of(2);
    // Each pixel must have its mirror image left to right, top to bottom and across the diagonal.
    // With the centre at 100 the mirror of x is 200 - x, so 110 pairs with 90.
    for (const auto& [x, y] : set) {
        EXPECT_TRUE(set.count({200 - x, y}));
        EXPECT_TRUE(set.count({x, 200 - y}));
        EXPECT_TRUE(set.count({100 + (y - 100), 100 + (x - 100)}));
        const double d = std::hypot(x - 100, y - 100);
        EXPECT_NEAR(d, 10.0, 0.75);
    }
    for (auto p : {std::pair{110, 100}, {90, 100}, {100, 90}, {100, 110}}) EXPECT_TRUE(set.count(p));
}

// Angles run counterclockwise from 3 o'clock while y grows downwards, so 0 to 90 covers x >= 200
// and y <= 200. The extra half pixel in the limit allows for the rounding of the arc.
TEST_F(Vga, PieSliceFillStaysInsideItsQuarter) {
    pc::setcolor(1);
    pc::setfillstyle(pc::SOLID_FILL, 2);
    pc::pieslice(200, 200, 0, 90, 30);  // the upper right quarter
    for (int y = 0; y < pc::SCREEN_H; ++y)
        for (int x = 0; x < pc::SCREEN_W; ++x) {
            if (at(x, y) == 0) continue;
            EXPECT_TRUE(x >= 200 && y <= 200 && std::hypot(x - 200, y - 200) <= 30.5) << x << "," << y;
        }
    EXPECT_EQ(at(215, 185), 2);   // inside
    EXPECT_EQ(at(200, 185), 1);   // the vertical radius
    EXPECT_EQ(at(215, 200), 1);   // the horizontal radius
    EXPECT_EQ(at(230, 200), 1);   // the arc at 3 o'clock
    EXPECT_EQ(at(200, 170), 1);   // and at 12
}

TEST_F(Vga, PieSliceAnglesWrapAndFullCircle) {
    pc::setcolor(1);
    pc::setfillstyle(pc::SOLID_FILL, 4);
    // Angles beyond a full turn are reduced: 450 - 360 = 90 and 540 - 360 = 180.
    pc::pieslice(100, 100, 450, 540, 20);  // 90..180: the upper left quarter
    EXPECT_EQ(at(90, 90), 4);
    EXPECT_EQ(at(110, 90), 0);
    EXPECT_EQ(at(90, 110), 0);

    pc::video_reset();
    pc::setcolor(1);
    pc::setfillstyle(pc::SOLID_FILL, 4);
    pc::pieslice(100, 100, 360, 0, 20);  // start == end + 360: the whole disc
    for (auto [x, y] : {std::pair{110, 90}, {90, 90}, {90, 110}, {110, 110}}) EXPECT_EQ(at(x, y), 4);
    EXPECT_EQ(at(100, 100), 4);  // no radii drawn through the centre
    EXPECT_EQ(at(120, 100), 1);
    // The centre (3, 3) with radius 10 reaches past the left and top edges. The part on the screen
    // must still be filled, and the arc still drawn at x = 3 + 10.
    pc::pieslice(3, 3, 0, 360, 10);  // partly off the screen
    EXPECT_EQ(at(0, 0), 4);
    EXPECT_EQ(at(13, 3), 1);

    pc::video_reset();
    pc::setcolor(1);
    pc::setfillstyle(pc::SOLID_FILL, 4);
    // The end angle is smaller than the start here, so the slice runs from 270 on through 360 to
    // 0.
    pc::pieslice(100, 100, 270, 0, 20);  // crossing 0: the lower right quarter
    EXPECT_EQ(at(110, 110), 4);
    EXPECT_EQ(at(90, 110), 0);
}

TEST_F(Vga, EmptyFillPaintsBackground) {
    pc::setfillstyle(pc::SOLID_FILL, 5);
    pc::setviewport(0, 0, 639, 479, 1);
    pc::clearviewport();
    pc::setcolor(7);
    pc::rectangle(0, 0, 20, 20);
    pc::setfillstyle(pc::SOLID_FILL, 5);
    pc::floodfill(10, 10, 7);
    EXPECT_EQ(at(10, 10), 5);
    // The empty style ignores the colour 5 given with it and paints index 0. The fill runs over
    // the 5s of the previous one because only colour 7 stops it.
    pc::setfillstyle(pc::EMPTY_FILL, 5);
    pc::floodfill(10, 10, 7);
    EXPECT_EQ(at(10, 10), 0);
    EXPECT_EQ(at(0, 0), 7);
}

TEST_F(Vga, FloodFillStopsAtBorderAndFillsFullScreenIteratively) {
    pc::setcolor(7);
    pc::rectangle(50, 50, 80, 70);
    pc::line(50, 60, 80, 60);  // splits the box in two
    pc::putpixel(60, 55, 3);   // a foreign colour inside is painted over
    pc::setfillstyle(pc::SOLID_FILL, 9);
    pc::floodfill(60, 52, 7);
    EXPECT_EQ(at(51, 51), 9);
    EXPECT_EQ(at(79, 59), 9);
    EXPECT_EQ(at(60, 55), 9);
    EXPECT_EQ(at(60, 65), 0);   // the other half
    EXPECT_EQ(at(49, 55), 0);   // outside
    EXPECT_EQ(at(50, 55), 7);   // the border itself
    // The upper half encloses columns 51 to 79 and rows 51 to 59, 29 x 9 = 261 pixels. The exact
    // count also catches a leak that the single points above would miss.
    EXPECT_EQ(count_of(9), 29 * 9);

    pc::video_reset();
    pc::setfillstyle(pc::SOLID_FILL, 1);
    pc::floodfill(320, 240, 15);  // nothing stops it: the whole screen, no deep recursion
    EXPECT_EQ(count_of(1), pc::SCREEN_W * pc::SCREEN_H);

    pc::setfillstyle(pc::SOLID_FILL, 2);
    pc::floodfill(10, 10, 1);  // seed on the border colour: nothing
    EXPECT_EQ(at(10, 10), 1);
}

// With the origin at 100, the line from x -5 to 20 covers screen columns 95 to 120 in row 105.
// Clipping cuts it to 100 to 109, the viewport's last column included.
TEST_F(Vga, ViewportMakesCoordinatesRelativeAndClips) {
    pc::setviewport(100, 100, 109, 109, 1);
    pc::putpixel(0, 0, 4);
    EXPECT_EQ(at(100, 100), 4);
    EXPECT_EQ(pc::getpixel(0, 0), 4);
    pc::setcolor(6);
    pc::line(-5, 5, 20, 5);
    EXPECT_EQ(at(99, 105), 0);
    EXPECT_EQ(at(100, 105), 6);
    EXPECT_EQ(at(109, 105), 6);
    EXPECT_EQ(at(110, 105), 0);
    pc::putpixel(-1, -1, 4);
    EXPECT_EQ(at(99, 99), 0);

    pc::setviewport(100, 100, 109, 109, 0);  // clipping off: still relative, only the screen clips
    pc::line(-5, 5, 20, 5);
    EXPECT_EQ(at(95, 105), 6);
    EXPECT_EQ(at(120, 105), 6);
    pc::putpixel(-101, -101, 4);  // off the screen
    // 539 + 100 = 639 and 379 + 100 = 479. The pixel set here is also what the last clearviewport
    // of this test must erase.
    pc::putpixel(539, 379, 4);    // the last screen pixel
    EXPECT_EQ(at(639, 479), 4);

    pc::setviewport(100, 100, 109, 109, 1);
    pc::clearviewport();
    EXPECT_EQ(at(100, 105), 0);
    EXPECT_EQ(at(109, 109), 0);
    EXPECT_EQ(at(95, 105), 6);  // outside the viewport: kept

    pc::setviewport(600, 400, 700, 500, 1);  // pulled onto the screen
    pc::clearviewport();
    EXPECT_EQ(at(639, 479), 0);
}

// The size is a 4-byte header plus four planes, each row of a plane rounded up to whole bytes.
// Columns 10 to 19 are 10 pixels, so 2 bytes per plane, times 4 planes and 5 rows is 40, plus 4.
// Both corners count as part of the image. A size that does not fit in 16 bits is reported as
// 0xFFFF.
TEST_F(Vga, ImageSizeOfTheOldPlanarFormat) {
    EXPECT_EQ(pc::imagesize(0, 0, 0, 0), 4u + 4u);
    EXPECT_EQ(pc::imagesize(0, 0, 7, 0), 8u);
    EXPECT_EQ(pc::imagesize(0, 0, 8, 0), 12u);
    EXPECT_EQ(pc::imagesize(10, 10, 19, 14), 4u + 4u * 2 * 5);
    EXPECT_EQ(pc::imagesize(0, 0, 320, 240), 4u + 4u * 41 * 241);
    EXPECT_EQ(pc::imagesize(0, 0, 639, 479), 0xFFFFu);
    EXPECT_EQ(pc::imagesize(0, 0, 639, 203), 4u + 320u * 204);  // 65284: still fits
    EXPECT_EQ(pc::imagesize(0, 0, 639, 204), 0xFFFFu);  // 65604
}

TEST_F(Vga, ImageRoundTripAndPutOperations) {
    // A 3 x 2 picture of colours 1..6 at (10, 10).
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) pc::putpixel(10 + x, 10 + y, 1 + y * 3 + x);
    std::vector<uint8_t> image(pc::imagesize(10, 10, 12, 11));
    pc::getimage(10, 10, 12, 11, image.data());
    // The header holds width and height minus one as little-endian 16-bit words, so a 3 x 2 image
    // stores 2 and 1.
    EXPECT_EQ(image[0] | image[1] << 8, 2);
    EXPECT_EQ(image[2] | image[3] << 8, 1);

    struct Case { int op; int background; int expect[6]; };
    // The expected values combine image colours 1 to 6 with background 12 bit by bit. For colour
    // 5: XOR gives 9, OR gives 13, AND gives 4, and NOT gives 15 - 5 = 10 whatever the background.
    const Case cases[] = {
        {pc::COPY_PUT, 12, {1, 2, 3, 4, 5, 6}},
        {pc::XOR_PUT, 12, {13, 14, 15, 8, 9, 10}},
        {pc::OR_PUT, 12, {13, 14, 15, 12, 13, 14}},
        {pc::AND_PUT, 12, {0, 0, 0, 4, 4, 4}},
        {pc::NOT_PUT, 12, {14, 13, 12, 11, 10, 9}},
    };
    for (const Case& c : cases) {
        // The background is painted afresh for each operation, as XOR, OR and AND depend on what
        // is already there.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) pc::putpixel(100 + x, 50 + y, c.background);
        pc::putpixel(103, 50, 7);  // right of the image: untouched
        pc::putimage(100, 50, image.data(), c.op);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(at(100 + i % 3, 50 + i / 3), c.expect[i]) << "op " << c.op << " i " << i;
        EXPECT_EQ(at(103, 50), 7);
    }

    // Relative to the viewport and clipped by it.
    pc::setviewport(200, 200, 201, 300, 1);
    pc::putimage(0, 0, image.data(), pc::COPY_PUT);
    EXPECT_EQ(at(200, 200), 1);
    EXPECT_EQ(at(201, 201), 5);
    EXPECT_EQ(at(202, 200), 0);
}

TEST_F(Vga, ImageOffTheScreenReadsBackgroundAndClipsOnPut) {
    // The bottom-right piece of a saved screen reaches one row below it.
    pc::putpixel(639, 479, 8);
    std::vector<uint8_t> image(pc::imagesize(638, 478, 639, 480));
    // Row 480 does not exist, yet the buffer has room for it. The reset that follows clears the
    // screen, so the 8 found at the end can only have come out of the image.
    pc::getimage(638, 478, 639, 480, image.data());
    pc::video_reset();
    pc::putimage(638, 478, image.data(), pc::COPY_PUT);
    EXPECT_EQ(at(639, 479), 8);
}

TEST_F(Vga, DacMappingOfTheSixteenColourMode) {
    // Indices 0 to 15 do not select DAC registers of the same number: index 6 goes to register 20,
    // and 8 to 15 go to 56 to 63. A program that changes a colour must therefore go through
    // attribute_to_dac.
    const int expected[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(pc::attribute_to_dac(i), expected[i]);

    uint8_t rgb[3];
    pc::dac_get(20, rgb);  // brown
    EXPECT_EQ(rgb[0], 42); EXPECT_EQ(rgb[1], 21); EXPECT_EQ(rgb[2], 0);
    pc::dac_get(63, rgb);
    EXPECT_EQ(rgb[0], 63); EXPECT_EQ(rgb[1], 63); EXPECT_EQ(rgb[2], 63);
    pc::dac_get(57, rgb);  // light blue
    EXPECT_EQ(rgb[0], 21); EXPECT_EQ(rgb[1], 21); EXPECT_EQ(rgb[2], 63);

    std::vector<uint32_t> before(pc::SCREEN_W * pc::SCREEN_H), after(before.size());
    pc::putpixel(0, 0, 6);
    pc::render_rgb(before.data());
    EXPECT_EQ(before[0], 0xAA5500u);  // index 6 shows DAC 20

    // Register 6 is absent from the table above, so changing it alters no pixel and must not move
    // the generation. The value is still stored and can be read back.
    const uint64_t g = pc::video_generation();
    pc::dac_set(6, 63, 0, 0);  // no index shows register 6
    EXPECT_EQ(pc::video_generation(), g);
    pc::render_rgb(after.data());
    EXPECT_EQ(after, before);
    pc::dac_get(6, rgb);
    EXPECT_EQ(rgb[0], 63);

    // 65 keeps only its low six bits and becomes 1. Scaled by 255 / 63 and rounded down, 63, 32
    // and 1 come out as FF, 81 and 04.
    pc::dac_set(20, 63, 32, 64 + 1);  // components keep their low six bits
    EXPECT_GT(pc::video_generation(), g);
    pc::render_rgb(after.data());
    EXPECT_EQ(after[0], 0xFF8104u);
}

TEST_F(Vga, GenerationMovesOnlyWithVisibleChanges) {
    // The generation tells whether the picture may have changed. The tests ask only that it grows,
    // not by how much, so one call may raise it several times.
    uint64_t g = pc::video_generation();
    pc::putpixel(5, 5, 3);
    EXPECT_GT(pc::video_generation(), g);
    g = pc::video_generation();
    pc::putpixel(5, 5, 3);  // same colour again
    pc::putpixel(-1, 5, 3); // clipped
    pc::dac_set(1, 0, 0, 42);  // the value it has
    EXPECT_EQ(pc::video_generation(), g);
    pc::setcolor(3);
    pc::rectangle(1, 1, 9, 9);
    EXPECT_GT(pc::video_generation(), g);
}

TEST_F(Vga, GraphOpenStartsClean) {
    pc::putpixel(1, 1, 5);
    pc::setviewport(10, 10, 20, 20, 1);
    ASSERT_EQ(pc::graph_open(), 0);
    EXPECT_TRUE(pc::graph_active());
    EXPECT_EQ(at(1, 1), 0);
    EXPECT_EQ(pc::getcolor(), 15);
    // Landing on (0, 0) and not on (10, 10) shows that opening also dropped the earlier viewport.
    pc::putpixel(0, 0, 5);
    EXPECT_EQ(at(0, 0), 5);
    pc::graph_close();
    EXPECT_FALSE(pc::graph_active());
}

// GRA keeps DAC 0 and 1 of the text mode to put them back after the graphics mode: the
// text mode has the EGA colours there, and the mode switch back loads them again.
TEST_F(Vga, TextModeHasTheDefaultColours) {
    pc::graph_close();
    ASSERT_EQ(pc::graph_open(), 0);
    // Registers 0, 1 and 63 are changed so that the check after closing can tell reloaded defaults
    // from leftovers.
    pc::dac_set(0, 11, 2, 21);
    pc::dac_set(1, 58, 61, 16);
    pc::dac_set(63, 1, 2, 3);
    pc::graph_close();
    uint8_t rgb[3];
    // Each row is a register and its red, green and blue. Register 6 is a dark yellow, while the
    // brown is in register 20.
    const int expected[][4] = {{0, 0, 0, 0}, {1, 0, 0, 42}, {6, 42, 42, 0}, {20, 42, 21, 0}, {63, 63, 63, 63}};
    for (const auto& e : expected) {
        pc::dac_get(e[0], rgb);
        EXPECT_EQ(rgb[0], e[1]) << "DAC " << e[0];
        EXPECT_EQ(rgb[1], e[2]) << "DAC " << e[0];
        EXPECT_EQ(rgb[2], e[3]) << "DAC " << e[0];
    }
}

TEST_F(Vga, TeletypeKeepsItsHandsOffTheScreen) {
    // Row 29, column 79 is the last cell of a 640 x 480 screen with 8 x 16 characters, where
    // output would have to wrap or scroll. Any drawn, moved or erased pixel would show as a count
    // of index 0 below the full screen.
    pc::bios_set_cursor(0, 29, 79);
    for (int ch : {'A', '\r', '\n', '\b', 'x'}) pc::bios_teletype(ch, 15);
    EXPECT_EQ(count_of(0), pc::SCREEN_W * pc::SCREEN_H);
}

}  // namespace
