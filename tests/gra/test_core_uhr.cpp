// The analog clock at a known time of day: hand angles, the second hand moving, the
// screen put back and the closing key consumed; and the screenshots of text in all fonts.
#include <cmath>
#include <cstdlib>

#include "gra_fixture.h"
#include "pc/clock.h"
#include "pc/dos/heap.h"
#include "pc/hw/keyboard.h"
#include "pc/screen.h"
#include "pc/settings.h"
#include "pc/hw/vga.h"

namespace {

using gratest::at;

// Under the virtual clock: at `after_ms` it keeps a copy of the screen and presses a key.
struct Photographer : pc::TickSource {
    uint64_t due;
    std::vector<uint8_t> photo;
    explicit Photographer(unsigned after_ms) : due(pc::now_ns() + after_ms * 1000000ull) {}
    uint64_t next_due_ns() override { return photo.empty() ? due : UINT64_MAX; }
    void fire() override {
        photo = gratest::screen_copy();
        pc::key_push('q', 0x10);
    }
};

class Clock : public gratest::GraTest {
protected:
    void SetUp() override {
        setenv("PC_TIME", "15:45:30", 1);
        GraTest::SetUp();
    }
    void TearDown() override {
        pc::set_tick_source(nullptr);
        unsetenv("PC_TIME");
        GraTest::TearDown();
    }
    // The clock shown for `ms` and photographed, then closed with 'q'.
    std::vector<uint8_t> show(unsigned ms, int* key = nullptr) {
        Photographer p(ms);
        pc::set_tick_source(&p);
        int k = uhr(320, 240);
        pc::set_tick_source(nullptr);
        if (key) *key = k;
        return p.photo;
    }
    static int on(const std::vector<uint8_t>& photo, double degrees, double radius) {
        const double a = degrees * M_PI / 180.0;
        int x = 320 + int(std::lround(radius * std::cos(a)));
        int y = 240 - int(std::lround(radius * std::sin(a)));
        return photo[y * pc::SCREEN_W + x];
    }
};

TEST_F(Clock, HandsAtQuarterToFourAndHalfAMinute) {
    const auto photo = show(100);
    ASSERT_FALSE(photo.empty());
    // second hand 270 (down), minute hand 180 (left), both radius 40
    for (int r = 5; r <= 39; r += 2) {
        EXPECT_EQ(on(photo, 270, r), 0) << r;
        EXPECT_EQ(on(photo, 180, r), 0) << r;
    }
    EXPECT_EQ(on(photo, 270, 43), 11);
    // hour hand 335..341, radius 30: its end arc is black, the face beside it not
    EXPECT_EQ(on(photo, 338, 30), 0);
    EXPECT_EQ(on(photo, 338, 33), 11);
    EXPECT_EQ(on(photo, 320, 30), 11);
    EXPECT_EQ(on(photo, 356, 30), 11);
    // no hand anywhere else
    EXPECT_EQ(on(photo, 90, 30), 11);
    EXPECT_EQ(on(photo, 0, 38), 11);
    // face: black rings 45..47, marks of colour 11 out to 50 at every 30 degrees
    EXPECT_EQ(on(photo, 100, 46), 0);
    EXPECT_EQ(on(photo, 60.5, 48.5), 11);
    EXPECT_EQ(on(photo, 75, 50), 0);  // between the marks: the screen as it was
}

TEST_F(Clock, SecondHandMovesAndTheOldOneIsPaintedOver) {
    const auto photo = show(1500);  // 15:45:31: second hand at 264 degrees
    for (int r = 10; r <= 38; r += 4) EXPECT_EQ(on(photo, 264.5, r), 0) << r;
    EXPECT_EQ(on(photo, 270, 36), 11);
    EXPECT_EQ(on(photo, 180, 36), 0);  // the minute hand is still there
}

TEST_F(Clock, ScreenComesBackAndTheKeyIsConsumed) {
    for (int y = 150; y < 330; ++y) GrHLine(200, 440, y, 7);
    GrTextxy(300, 230, "Uhr", 1, 0);
    const auto before = gratest::screen_copy();
    int key = 0;
    show(50, &key);
    EXPECT_EQ(key, 'q');
    EXPECT_EQ(pc::key_queue_length(), 0);
    EXPECT_EQ(gratest::screen_copy(), before);
}

TEST_F(Clock, WithoutMemoryNothingIsDrawn) {
    pc::heap_reset(GrImageSize(269, 189, 370, 290));
    const auto before = gratest::screen_copy();
    EXPECT_EQ(uhr(320, 240), -1);
    EXPECT_EQ(gratest::screen_copy(), before);
}

class Screens : public gratest::GraTest {};

// Debian's 8 x 8 console fonts put other characters' shapes on most Greek letters of code
// page 437 (pi as three bars, delta as Sigma); the installed small font has the large
// glyphs halved there instead, every pair of rows joined.
TEST_F(Screens, SmallGreekLettersAreTheLargeOnesHalved) {
    for (int g : {0xE0, 0xE2, 0xE3, 0xE4, 0xE5, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF})
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(font8x8[2 + 8 * g + k], font8x16[2 + 16 * g + 2 * k] | font8x16[2 + 16 * g + 2 * k + 1])
                << std::hex << g << " row " << k;
}

// The installed fonts as the user sees them. A changed checksum means the fonts or the
// text drawing changed: look at the screenshot (PC_SHOT) before updating it.
TEST_F(Screens, TextInAllFonts) {
    GrClear(0);
    char line[33] = {};
    for (int row = 0; row < 8; ++row) {
        for (int i = 0; i < 32; ++i) line[i] = char(row * 32 + i == 0 ? ' ' : row * 32 + i);
        GrTextxy(4, 4 + 18 * row, line, 1, 0);
        GrText8x8xy(300, 4 + 10 * row, line, 1, 0);
        GrText6x12xy(300, 90 + 13 * row, line, 1, 0);
    }
    GrTextxy(4, 200, "Gr\x81\xE1" "e \x84\x94\x81\x8E\x99\x9A", 1, 1);
    GrTextxy(4, 220, "slanted", 1, 2);
    GrText8x8xy(4, 240, "bold and slanted", 1, 3);
    GrText6x12xy(4, 260, "schmal \x84\x94\x81\xE1", 1, 2);
    GrCenterTextBxy(320, 320, "GRA \x84", 1);
    if (const char* shot = std::getenv("PC_SHOT")) pc::screenshot(shot);
    EXPECT_EQ(gratest::screen_checksum(), 18014259129071044707ull);
}

}  // namespace
