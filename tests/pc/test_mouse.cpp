// Tests of the mouse driver's INT 33h functions and the pointer on the screen.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "pc/hw/mouse.h"
#include "pc/screen.h"
#include "pc/hw/vga.h"
#include "tests/pc/pc_env.h"

namespace {

pc::MouseRegs call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0,
                   const uint16_t* es_dx = nullptr) {
    pc::MouseRegs r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    r.es_dx = es_dx;
    pc::int33(r);
    return r;
}

class Mouse : public ::testing::Test {
protected:
    pc_test::ScopedEnv env{{{"PC_VIDEO", "headless"}, {"PC_CLOCK", "virtual"}}};
    void SetUp() override {
        pc::video_reset();
        pc::mouse_reset();
    }
    void TearDown() override { pc::mouse_reset(); }
    static std::vector<uint32_t> rendered() {
        std::vector<uint32_t> rgb(pc::SCREEN_W * pc::SCREEN_H);
        pc::render_rgb(rgb.data());
        return rgb;
    }
};

TEST_F(Mouse, ResetHidesAndCentresThePointer) {
    call(1);
    call(4, 0, 10, 10);
    const pc::MouseRegs reset = call(0);
    EXPECT_EQ(reset.ax, 0xFFFF);
    EXPECT_FALSE(pc::mouse_pointer_visible());
    const pc::MouseRegs r = call(3);
    EXPECT_EQ(r.cx, pc::SCREEN_W / 2);
    EXPECT_EQ(r.dx, pc::SCREEN_H / 2);
}

TEST_F(Mouse, HideCounterNestsAndShowNeverGoesAboveVisible) {
    call(0);
    call(1);
    EXPECT_TRUE(pc::mouse_pointer_visible());
    call(2);  // an operation hides ...
    call(2);  // ... and calls another that hides
    call(1);  // and shows again
    EXPECT_FALSE(pc::mouse_pointer_visible());
    call(1);
    EXPECT_TRUE(pc::mouse_pointer_visible());
    call(1);  // shows beyond the visible level are not kept
    call(2);
    EXPECT_FALSE(pc::mouse_pointer_visible());
}

TEST_F(Mouse, PositionsAreClampedToTheRanges) {
    call(0);
    call(7, 0, 0, 629);
    call(8, 0, 0, 469);
    call(4, 0, 700, 500);
    pc::MouseRegs r = call(3);
    EXPECT_EQ(r.cx, 629);
    EXPECT_EQ(r.dx, 469);
    pc::mouse_host_position(-5, 300);
    r = call(3);
    EXPECT_EQ(r.cx, 0);
    EXPECT_EQ(r.dx, 300);
    call(7, 0, 100, 50);  // limits given the wrong way round
    r = call(3);
    EXPECT_EQ(r.cx, 50);
    pc::mouse_host_position(639, 479);
    r = call(3);
    EXPECT_EQ(r.cx, 100);
    EXPECT_EQ(r.dx, 469);
    pc::mouse_host_buttons(3);
    EXPECT_EQ(call(3).bx, 3);
    call(0);  // a reset opens the whole screen again
    pc::mouse_host_position(639, 479);
    r = call(3);
    EXPECT_EQ(r.cx, 639);
    EXPECT_EQ(r.dx, 479);
}

TEST_F(Mouse, ShapeMasksComposeAllFourCasesAtTheHotSpot) {
    // Colour 9 under the pointer; one pixel of each colour the result may take, elsewhere,
    // to read back the colour the picture gives each index.
    for (int y = 90; y < 130; ++y)
        for (int x = 80; x < 130; ++x) pc::putpixel(x, y, 9);
    // Components that no shift-based widening turns into the same 8 bits as the picture's.
    pc::dac_set(pc::attribute_to_dac(6), 16, 33, 50);
    pc::dac_set(pc::attribute_to_dac(15), 61, 47, 5);
    const int probe[] = {0, 15, 9, 6};
    for (int i = 0; i < 4; ++i) pc::putpixel(300 + i, 300, probe[i]);

    // Row 0: column 0 shape 1 pointer 0, column 1 shape 1 pointer 1, column 2 shape 0
    // pointer 0, column 3 shape 0 pointer 1. The driver gets NOT shape as screen mask.
    uint16_t masks[32];
    for (int i = 0; i < 16; ++i) {
        masks[i] = 0xFFFF;
        masks[16 + i] = 0;
    }
    masks[0] = static_cast<uint16_t>(~0xC000);
    masks[16] = 0x4000 | 0x1000;
    call(0);
    call(9, 2, 1, 0, masks);  // hot spot column 2, row 1
    call(4, 0, 100, 101);
    call(1);
    const std::vector<uint8_t> before(pc::framebuffer(), pc::framebuffer() + pc::SCREEN_W * pc::SCREEN_H);

    const std::vector<uint32_t> plain = rendered();
    const std::vector<uint32_t> shown = pc::screen_rgb();
    auto colour_of = [&](int index) {
        for (int i = 0; i < 4; ++i)
            if (probe[i] == index) return plain[300 * pc::SCREEN_W + 300 + i];
        return 0u;
    };
    const int y = 100;  // row 0 of the pointer: 101 - hot spot row 1
    EXPECT_EQ(shown[y * pc::SCREEN_W + 98], colour_of(0));    // shape 1, pointer 0: black
    EXPECT_EQ(shown[y * pc::SCREEN_W + 99], colour_of(15));   // shape 1, pointer 1: white
    EXPECT_EQ(shown[y * pc::SCREEN_W + 100], colour_of(9));   // shape 0, pointer 0: unchanged
    EXPECT_EQ(shown[y * pc::SCREEN_W + 101], colour_of(6));   // shape 0, pointer 1: 9 XOR 15
    // Everything else is the picture itself.
    int different = 0;
    for (size_t i = 0; i < plain.size(); ++i) different += plain[i] != shown[i];
    EXPECT_EQ(different, 3);
    // The pointer never reaches the framebuffer.
    EXPECT_EQ(std::memcmp(before.data(), pc::framebuffer(), before.size()), 0);
    EXPECT_EQ(pc::getpixel(98, 100), 9);

    call(2);
    EXPECT_EQ(pc::screen_rgb(), plain);
}

TEST_F(Mouse, StandardArrowAtTheCornersIsClipped) {
    call(0);
    call(1);
    pc::mouse_host_position(639, 479);
    std::vector<uint32_t> shown = pc::screen_rgb();
    const std::vector<uint32_t> plain = rendered();
    // The arrow's tip is its hot spot: its black border covers the last pixel only.
    EXPECT_EQ(shown, plain);  // black on a black screen
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) pc::putpixel(x, y, 4);
    pc::putpixel(50, 50, 15);
    pc::mouse_host_position(0, 0);
    shown = pc::screen_rgb();
    const uint32_t white = rendered()[50 * pc::SCREEN_W + 50];
    EXPECT_EQ(shown[0], 0u);                          // tip: border
    EXPECT_EQ(shown[2 * pc::SCREEN_W + 1], white);    // inside: light
    EXPECT_EQ(shown[19 * pc::SCREEN_W + 19], rendered()[19 * pc::SCREEN_W + 19]);
}

}  // namespace
