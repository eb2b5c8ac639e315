// The earlier state of GRA that konfigurator links: built-in colours only, fixed font
// messages, no final pointer move, F8 not mapped.
#include <unistd.h>

#include "gra/gra_internal.h"
#include "gra_fixture.h"
#include "pc/hw/keyboard.h"
#include "pc/hw/mouse.h"
#include "pc/hw/vga.h"

namespace {

// Leaves GrInit to the test body, so that the colour file, fonts and mouse can be prepared before
// it runs.
class Early : public gratest::GraTest {
protected:
    bool start_gra() override { return false; }
};

TEST_F(Early, ColourFileIsNotRead) {
    // In the byte order that the other start tests check, this file would turn register 0 into 2,
    // 3, 5 and the green of register 1 into 4.
    gratest::write_file("COLOR.UFR", "\x01\x02\x03\x04\x05\x06");
    GrInit();
    uint8_t rgb[3];
    pc::dac_get(0, rgb);
    EXPECT_EQ(rgb[0], 11);
    EXPECT_EQ(rgb[2], 21);
    pc::dac_get(1, rgb);
    EXPECT_EQ(rgb[1], 61);
    EXPECT_EQ(GR_ROTV, 58);
}

TEST_F(Early, MouseStaysWhereTheDriverPutsItAndF8IsNoKey) {
    GrInit();
    pc::MouseRegs reset;
    reset.ax = 0;
    pc::int33(reset);
    pc::MouseRegs start;
    start.ax = 3;
    // Read right after the reset, this is the driver's own position, which GrInitMouse must leave
    // alone.
    pc::int33(start);
    GrInitMouse();
    pc::MouseRegs r;
    r.ax = 3;
    pc::int33(r);
    EXPECT_EQ(r.cx, start.cx);
    EXPECT_EQ(r.dx, start.dx);
    EXPECT_NE(r.cx, 1);

    pc::key_push(0, 0x42);
    GrGetch();
    EXPECT_EQ(TastaturZeichen, -1);
    // An extended key arrives as its negated scan code: 0x44 is 68, hence -68.
    pc::key_push(0, 0x44);
    GrGetch();
    EXPECT_EQ(TastaturZeichen, -68);
}

TEST_F(Early, FontMessagesAreFixedTexts) {
    gra::installed_font_dir = folder + "/nowhere";
    gratest::write_font("NORM8X16.FNT", 16, [](int, int) { return uint8_t(0); });
    EXPECT_EXIT(
        {
            dup2(2, 1);
            GrInit();
        },
        ::testing::ExitedWithCode(250), "\\*\\*\\* Fatal Error \\*\\*\\*  File NORM6X12.FNT not found");
}

}  // namespace
