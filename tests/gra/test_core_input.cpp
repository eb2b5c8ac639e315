// Keys and the right button into TastaturZeichen, the mouse driver's registers as GRA
// sets them, pointer shapes and *.CUR files.
#include <string>
#include <vector>

#include "gra_fixture.h"
#include "pc/clock.h"
#include "pc/hw/keyboard.h"
#include "pc/hw/mouse.h"
#include "pc/screen.h"
#include "pc/hw/vga.h"

namespace {

// Tests how GRA turns emulated keyboard and mouse events into its own state. A test starts with
// GrInitMouse done, plays the host by queueing keys or setting buttons and position, then looks at
// TastaturZeichen, at the rendered screen, or at the driver's registers, read here through
// function 3 of interrupt 33h. The pointer tests share one layout of 34 words: two masks of 16
// rows each, then the hot spot. The CUR tests write such words as text and check that a refused
// file leaves the caller's shape alone.
pc::MouseRegs read_mouse() {
    pc::MouseRegs r;
    r.ax = 3;
    pc::int33(r);
    return r;
}

class Keys : public gratest::GraTest {
protected:
    void SetUp() override {
        GraTest::SetUp();
        GrInitMouse();
    }
};

TEST_F(Keys, KeyTable) {
    struct Case { uint8_t ch, scan; int buttons; int value; const char* what; };
    // Extended keys have character 0 and are told apart by scan code. Some come out as the negated
    // code: F2 is 0x3C = 60 and gives -60, F10 is 0x44 = 68 and gives -68. F3, F6, cursor left and
    // Delete give -1.
    const Case cases[] = {
        {'a', 0x1E, 0, 'a', "letter"},
        {13, 0x1C, 0, 13, "Enter"},
        {27, 0x01, 0, 27, "Esc"},
        {0x8E, 0x28, 0, 0x8E, "umlaut as its code page byte"},
        {0, 0x48, 0, '+', "cursor up"},
        {0, 0x49, 0, '*', "page up"},
        {0, 0x50, 0, '-', "cursor down"},
        {0, 0x51, 0, '/', "page down"},
        {0, 0x3B, 0, '?', "F1"},
        {0, 0x3C, 0, -60, "F2"},
        {0, 0x3D, 0, -1, "F3"},
        {0, 0x3E, 0, -62, "F4"},
        {0, 0x3F, 0, -63, "F5"},
        {0, 0x40, 0, -1, "F6"},
        {0, 0x42, 0, -66, "F8"},
        {0, 0x44, 0, -68, "F10"},
        {0, 0x4B, 0, -1, "cursor left"},
        {0, 0x53, 0, -1, "Delete"},
        {'x', 0x2D, 2, '?', "right button wins over a key"},
        {'x', 0x2D, 3, 'x', "left and right together are no help request"},
    };
    for (const Case& c : cases) {
        // No case expects 1000, so even a result of -1 must have been written by GrGetch.
        TastaturZeichen = 1000;
        pc::mouse_host_buttons(c.buttons);
        pc::key_push(c.ch, c.scan);
        GrGetch();
        EXPECT_EQ(TastaturZeichen, c.value) << c.what;
        // The key leaves the queue even when the right button overrides it; otherwise it would
        // turn up in the next case.
        EXPECT_EQ(pc::key_queue_length(), 0) << c.what;
    }
}

TEST_F(Keys, RightButtonAloneAsksForHelpWithoutAKey) {
    TastaturZeichen = -1;
    // Bit 0 is the left button and bit 1 the right: 2 asks for help, while 3 and 1 leave the -1
    // standing.
    pc::mouse_host_buttons(2);
    GrGetch();
    EXPECT_EQ(TastaturZeichen, '?');
    TastaturZeichen = -1;
    pc::mouse_host_buttons(3);
    GrGetch();
    EXPECT_EQ(TastaturZeichen, -1);
    pc::mouse_host_buttons(1);
    GrGetch();
    EXPECT_EQ(TastaturZeichen, -1);
}

TEST_F(Keys, ValueStaysUntilSomebodyResetsIt) {
    pc::key_push('k', 0x25);
    // The first call takes 'k'; the other four find neither key nor button and must not overwrite
    // it.
    for (int i = 0; i < 5; ++i) GrGetch();
    EXPECT_EQ(TastaturZeichen, 'k');
}

TEST_F(Keys, AKeystrokeIsActivity) {
    altzeit = neuzeit = 0;
    // With no key waiting the call leaves altzeit at 0, so the later change is due to the
    // keystroke.
    GrGetch();
    EXPECT_EQ(altzeit, 0);
    pc::delay(2000);
    pc::key_push('k', 0x25);
    GrGetch();
    EXPECT_EQ(altzeit, pc::time_of_day());
    EXPECT_EQ(neuzeit, altzeit);
}

TEST_F(Keys, F9ShowsTheClockAndGivesNoKey) {
    const auto before = gratest::screen_copy();
    // Both keys are queued before the one GrGetch call, because the clock opened by F9 needs a key
    // to close it. F10 on its own would give -68, so the -1 below shows that the clock swallowed
    // it.
    pc::key_push(0, 0x43);
    pc::key_push(0, 0x44);  // F10 closes the clock and must not come through
    GrGetch();
    EXPECT_EQ(TastaturZeichen, -1);
    EXPECT_EQ(pc::key_queue_length(), 0);
    EXPECT_EQ(gratest::screen_copy(), before);
}

TEST_F(Keys, InitMouseLimitsTheRangeAndStartsAtOneOne) {
    pc::MouseRegs r = read_mouse();
    EXPECT_EQ(r.cx, 1);
    EXPECT_EQ(r.dx, 1);
    EXPECT_TRUE(pc::mouse_pointer_visible());
    // The last pixel of the 640 x 480 screen is reported as 629, 469: the range ends ten pixels
    // earlier in both directions.
    pc::mouse_host_position(639, 479);
    r = read_mouse();
    EXPECT_EQ(r.cx, 629);
    EXPECT_EQ(r.dx, 469);
}

TEST_F(Keys, HidingNestsAndReInitKeepsThePosition) {
    // Two hides need two shows. A show while the pointer is already visible is not counted, so
    // after it a single hide is enough.
    GrMouseOff();
    GrMouseOff();
    GrMouseOn();
    EXPECT_FALSE(pc::mouse_pointer_visible());
    GrMouseOn();
    EXPECT_TRUE(pc::mouse_pointer_visible());
    GrMouseOn();  // never above visible
    GrMouseOff();
    EXPECT_FALSE(pc::mouse_pointer_visible());
    GrMouseOn();

    pc::mouse_host_position(300, 200);
    // Unlike GrInitMouse, which starts at 1, 1, this keeps the position.
    GrReInitMouse();
    pc::MouseRegs r = read_mouse();
    EXPECT_EQ(r.cx, 300);
    EXPECT_EQ(r.dx, 200);
    EXPECT_TRUE(pc::mouse_pointer_visible());
}

// Shape row 0: pixel 0 shape only, 1 shape and pointer, 2 neither, 3 pointer only.
void test_shape(CursorShape shape, int hot_x, int hot_y) {
    for (int i = 0; i < 34; ++i) shape[i] = 0;
    // The top bit is the leftmost pixel: 0xC000 sets pixels 0 and 1 of the shape mask, 0x5000
    // pixels 1 and 3 of the pointer mask. Together they cover all four combinations of the two
    // bits.
    shape[0] = 0xC000;
    shape[16] = 0x5000;
    shape[32] = uint16_t(hot_x);
    shape[33] = uint16_t(hot_y);
}

TEST_F(Keys, PointerIsScreenAndNotShapeXorPointer) {
    for (int y = 90; y < 130; ++y) GrHLine(90, 130, y, 5);
    // Reference pixels for the four results on background 5: 5 & ~15 = 0, then 0 ^ 15 = 15, 5
    // unchanged, and 5 ^ 15 = 10. Comparing RGB values with them spares the test from knowing the
    // palette.
    pc::putpixel(600, 400, 0);
    pc::putpixel(601, 400, 15);
    pc::putpixel(602, 400, 5);
    pc::putpixel(603, 400, 5 ^ 15);
    CursorShape shape;
    test_shape(shape, 2, 3);
    GrMouseCursor(shape);
    EXPECT_TRUE(pc::mouse_pointer_visible());
    pc::mouse_host_position(100, 100);
    const auto rgb = pc::screen_rgb();
    auto px = [&](int x, int y) { return rgb[y * pc::SCREEN_W + x]; };
    // The hot spot 2, 3 lies on the mouse position, so the shape's top left corner is at 100 - 2,
    // 100 - 3 = 98, 97.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(px(98 + i, 97), px(600 + i, 400)) << "pixel " << i;
    EXPECT_EQ(px(98, 98), px(602, 400));  // row 1 of the shape is empty
}

TEST_F(Keys, NullShapeChangesNothing) {
    CursorShape shape;
    test_shape(shape, 0, 0);
    GrMouseCursor(shape);
    GrMouseCursor(nullptr);
    pc::mouse_host_position(100, 100);
    for (int y = 90; y < 130; ++y) GrHLine(90, 130, y, 5);
    const auto rgb = pc::screen_rgb();
    std::vector<uint32_t> plain(pc::SCREEN_W * pc::SCREEN_H);
    pc::render_rgb(plain.data());
    // render_rgb gives the picture without the pointer. Pixel 0 of the test shape blackens the
    // background and pixel 2 leaves it, so both checks hold only while the earlier shape is still
    // in use.
    EXPECT_NE(rgb[100 * pc::SCREEN_W + 100], plain[100 * pc::SCREEN_W + 100]);
    EXPECT_EQ(rgb[100 * pc::SCREEN_W + 102], plain[100 * pc::SCREEN_W + 102]);
}

std::string cur_values(int count, const char* sep) {
    std::string s;
    // Word i is 1000 + i, so a loaded value tells its place; only the last one, the hot spot's y,
    // is 7.
    for (int i = 0; i < count; ++i) s += std::to_string(i == 33 ? 7 : 1000 + i) + sep;
    return s;
}

TEST_F(Keys, CursorFiles) {
    struct Case { const char* what; std::string content; bool loads; };
    // The header ends at the 0x1A byte, whatever its number of lines. The last case has 10 + 24 =
    // 34 numbers, the full count, so it is the "x" that gets it refused and not a shortage.
    const Case cases[] = {
        {"one header line", "Pointer by the editor\r\n\x1A" + cur_values(34, "\n"), true},
        {"several header lines", "line one\nline two\nline three\n\x1A\n" + cur_values(34, "\r\n"), true},
        {"blanks between numbers", "h\x1A" + cur_values(34, " "), true},
        {"no marker", cur_values(34, "\n"), false},
        {"too few numbers", "h\x1A" + cur_values(33, "\n"), false},
        {"text among the numbers", "h\x1A" + cur_values(10, "\n") + "x " + cur_values(24, "\n"), false},
    };
    for (const Case& c : cases) {
        CursorShape shape;
        // 5 occurs in none of the files. If a refused file had been stored number by number, the
        // words before the fault would no longer be 5.
        for (uint16_t& w : shape) w = 5;
        gratest::write_file("TEST.CUR", c.content);
        // Written in capitals and opened in small letters: the case of the name must not matter.
        GrLoadMouseCursor(shape, "test.cur");
        if (c.loads) {
            EXPECT_EQ(shape[0], 1000) << c.what;
            EXPECT_EQ(shape[32], 1032) << c.what;
            EXPECT_EQ(shape[33], 7) << c.what;
        } else {
            for (uint16_t w : shape) EXPECT_EQ(w, 5) << c.what;
        }
    }
    CursorShape shape;
    for (uint16_t& w : shape) w = 5;
    GrLoadMouseCursor(shape, "MISSING.CUR");
    EXPECT_EQ(shape[0], 5);
}

// The same reader with its outcome, for a program that tells the user why nothing loaded.
TEST_F(Keys, CursorFileOutcome) {
    CursorShape shape;
    for (uint16_t& w : shape) w = 5;
    // Three outcomes: 0 for a file that is not there, -1 for one whose contents are refused, 1 for
    // a loaded shape.
    EXPECT_EQ(GrLiesMouseCursor(shape, "MISSING.CUR"), 0);
    gratest::write_file("TEST.CUR", "h\x1A" + cur_values(33, "\n"));
    EXPECT_EQ(GrLiesMouseCursor(shape, "TEST.CUR"), -1);
    EXPECT_EQ(shape[0], 5);
    gratest::write_file("TEST.CUR", "h\x1A" + cur_values(34, "\n"));
    EXPECT_EQ(GrLiesMouseCursor(shape, "TEST.CUR"), 1);
    EXPECT_EQ(shape[33], 7);
}

}  // namespace
