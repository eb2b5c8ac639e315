// Tests of the picture the user sees and of the PNG files made of it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pc/hw/mouse.h"
#include "pc/screen.h"
#include "pc/hw/vga.h"
#include "tests/pc/pc_env.h"
#include "tests/support/image.h"

namespace {

// Checks that the PNG files match the picture the program shows. The Png tests write small pixel
// arrays straight to disk and read them back; the Screenshot test draws through the video and
// mouse calls, then compares the file with screen_rgb() and the framebuffer. The process id in the
// path built here keeps test processes running at the same time from overwriting each other's
// files.
std::string temp_path(const char* name) {
    return testing::TempDir() + "pc_screen_" + std::to_string(getpid()) + "_" + name;
}

// Six distinct values in a 3 x 2 picture expose swapped channels, swapped rows or a width taken
// for the height.
TEST(Png, PixelsSurviveTheRoundTripAndBytesAreRepeatable) {
    const std::vector<uint32_t> rgb = {0x000000, 0xFFFFFF, 0x123456, 0xFF0000, 0x00FF00, 0x0000FF};
    const std::string a = temp_path("a.png"), b = temp_path("b.png");
    ASSERT_TRUE(pc::write_png(a.c_str(), rgb.data(), 3, 2));
    ASSERT_TRUE(pc::write_png(b.c_str(), rgb.data(), 3, 2));
    const test_support::Image png = test_support::read_png(a);
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, 3);
    EXPECT_EQ(png.height, 2);
    EXPECT_EQ(png.rgb, rgb);
    EXPECT_EQ(test_support::file_bytes(a), test_support::file_bytes(b));
    std::remove(a.c_str());
    std::remove(b.c_str());
}

TEST(Png, UnwritablePathFails) {
    const uint32_t pixel = 0;
    EXPECT_FALSE(pc::write_png("/nonexistent-dir/x.png", &pixel, 1, 1));
    EXPECT_FALSE(pc::screenshot("/nonexistent-dir/x.png"));
}

TEST(Screenshot, ShowsTheScreenThroughTheDacWithThePointer) {
    pc_test::ScopedEnv env({{"PC_VIDEO", "headless"}, {"PC_CLOCK", "virtual"}});
    pc::video_reset();
    pc::mouse_reset();
    pc::setcolor(2);
    pc::rectangle(10, 10, 200, 100);
    pc::dac_set(pc::attribute_to_dac(2), 63, 0, 21);
    pc::MouseRegs r;
    // Function 1 of interrupt 33h shows the pointer; it has to be on before the shot for the arrow
    // to be in the file.
    r.ax = 1;
    pc::int33(r);
    pc::mouse_host_position(300, 200);
    const std::string path = temp_path("shot.png");
    ASSERT_TRUE(pc::screenshot(path.c_str()));
    const test_support::Image png = test_support::read_png(path);
    ASSERT_TRUE(png.ok);
    ASSERT_EQ(png.width, 640);
    ASSERT_EQ(png.height, 480);
    EXPECT_EQ(png.rgb, pc::screen_rgb());
    // Row 10, column 50 lies on the top edge. The six-bit DAC values 63, 0, 21 scale to FF, 00,
    // 55.
    EXPECT_EQ(png.rgb[10 * 640 + 50], 0xFF0055u);         // the rectangle in its DAC colour
    EXPECT_EQ(png.rgb[202 * 640 + 301], 0xFFFFFFu);       // inside the arrow
    EXPECT_EQ(pc::getpixel(301, 202), 0);                  // but not in the framebuffer
    std::remove(path.c_str());
    pc::mouse_reset();
    pc::video_reset();
}

}  // namespace
