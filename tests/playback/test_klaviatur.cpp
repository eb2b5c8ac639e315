// The on-screen keyboard: where keys and marks land, and that unmarking restores the keys.
#include "melkonv/play/klaviatur.h"
#include "playback_env.h"

namespace playback_test {
namespace {

std::vector<uint8_t> screen() { return {pc::framebuffer(), pc::framebuffer() + pc::SCREEN_W * pc::SCREEN_H}; }

TEST_F(PlaybackTest, UnmarkingAnyKeyRestoresTheKeyboard) {
    klaviatur(KlavX, KlavY);
    const std::vector<uint8_t> drawn = screen();
    for (int16_t note = 0; note <= 96; ++note) {  // below 36: on the lowest octave's keys
        klavtaste(KlavX, KlavY, note, 1);
        klavtaste(KlavX, KlavY, note, 0);
        ASSERT_EQ(screen(), drawn) << "note " << note;
    }
}

// Beyond the last key the mark goes on with the same geometry; taking it off paints its
// place in the colour of its pitch class's key, inside the frame.
TEST_F(PlaybackTest, MarkBeyondTheLastKeyIsPaintedOverInItsKeyColour) {
    klaviatur(49, 359);
    klavtaste(49, 359, 97, 1);
    klavtaste(49, 359, 97, 0);
    const int mx = 57 + 5 + 490 + 7, my = 359 + 25;
    // The line and the two rectangles cover the whole 5 x 10 figure.
    for (int dy = 0; dy <= 9; ++dy)
        for (int dx = 0; dx <= 4; ++dx) EXPECT_EQ(pc::getpixel(mx + dx, my + dy), 0) << dx << "," << dy;
}

struct MarkCase {
    int16_t note;
    int mx, dy;  // mark's top left: column, row below the keyboard's top
};
class Mark : public PlaybackTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(Mark, LandsWhereTheGeometrySays) {
    const int16_t y = 359;
    klaviatur(49, y);  // x0 = 57
    klavtaste(49, y, GetParam().note, 1);
    const int mx = GetParam().mx, my = y + GetParam().dy;
    EXPECT_EQ(pc::getpixel(mx, my), 12);
    EXPECT_EQ(pc::getpixel(mx + 4, my + 9), 12);
    EXPECT_EQ(pc::getpixel(mx + 1, my + 1), 13);
    EXPECT_EQ(pc::getpixel(mx + 3, my + 8), 13);
    for (int row = my + 2; row <= my + 7; ++row) EXPECT_EQ(pc::getpixel(mx + 2, row), 0);
    EXPECT_NE(pc::getpixel(mx - 1, my), 12);
    EXPECT_NE(pc::getpixel(mx + 5, my), 12);
}
INSTANTIATE_TEST_SUITE_P(Notes, Mark,
                         ::testing::Values(MarkCase{36, 57 + 5, 50},              // leftmost key
                                           MarkCase{61, 57 + 5 + 2 * 98 + 7, 25}, // C sharp, third octave
                                           MarkCase{96, 57 + 5 + 490, 50},        // white key 35
                                           MarkCase{97, 57 + 5 + 490 + 7, 25},    // beside the last key
                                           MarkCase{25, 57 + 5 + 7, 25}),        // lowest octave's C sharp
                         [](const auto& info) { return "note" + std::to_string(info.param.note); });

TEST_F(PlaybackTest, KeyboardGeometry) {
    const int y = 200;
    klaviatur(48, y);  // already a multiple of 8: x0 = 49
    const int x0 = 49;
    EXPECT_EQ(pc::getpixel(x0 - 8, y - 9), 3);   // frame's outer corner
    EXPECT_EQ(pc::getpixel(x0, y + 69), 5);      // no line at the left edge
    EXPECT_EQ(pc::getpixel(x0 + 504, y), 5);     // nor at the right edge
    EXPECT_EQ(pc::getpixel(x0 + 14, y + 60), 0); // a key boundary below the black keys
    EXPECT_EQ(pc::getpixel(x0 + 13, y + 60), 5);
    // Black key between C and D: 7 columns, rows y to y + 40.
    for (int dx = -3; dx <= 3; ++dx) EXPECT_EQ(pc::getpixel(x0 + 14 + dx, y + 40), 0);
    EXPECT_EQ(pc::getpixel(x0 + 14 - 4, y), 5);
    EXPECT_EQ(pc::getpixel(x0 + 14 + 4, y), 5);
    EXPECT_EQ(pc::getpixel(x0 + 14 + 3, y + 41), 5);
    // None between E and F (boundary 3) or B and C (boundary 7).
    EXPECT_EQ(pc::getpixel(x0 + 42 + 2, y + 10), 5);
    EXPECT_EQ(pc::getpixel(x0 + 98 + 2, y + 10), 5);
}

}  // namespace
}  // namespace playback_test
