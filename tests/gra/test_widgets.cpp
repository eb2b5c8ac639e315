// Frames, buttons, the slider, the up/down control and the hit test.
#include "pc/dos/heap.h"
#include "pc/hw/keyboard.h"
#include "pc/hw/mouse.h"
#include "test_dialog_support.h"

namespace {

using dlgtest::Dialog;
using dlgtest::Nutzer;
using gratest::at;

using Widgets = Dialog;

TEST_F(Widgets, FrameIsLitFromTheTopRightAndLeavesItsInside) {
    // Counted inwards from the edge, the frame is one line of colour 3, two of colour 4 and three
    // of the lit or shaded bevel. The inside begins at offset 6.
    GrRahmen(100, 100, 200, 160);
    EXPECT_EQ(at(100, 100), 3);  // outer line
    EXPECT_EQ(at(200, 160), 3);
    EXPECT_EQ(at(101, 130), 4);
    EXPECT_EQ(at(102, 130), 4);
    for (int k = 3; k <= 5; ++k) {
        EXPECT_EQ(at(150, 100 + k), 5) << k;  // top
        EXPECT_EQ(at(200 - k, 130), 5) << k;  // right
        EXPECT_EQ(at(150, 160 - k), 3) << k;  // bottom
        EXPECT_EQ(at(100 + k, 130), 3) << k;  // left
    }
    // Later lines win at the corners: left over top, bottom over right.
    EXPECT_EQ(at(103, 103), 3);
    EXPECT_EQ(at(197, 157), 3);
    EXPECT_EQ(at(150, 130), vorher[130 * 640 + 150]);
    EXPECT_EQ(at(106, 106), vorher[106 * 640 + 106]);

    // With Herkules set, the lit top and the shaded left side both come out as colour 0.
    Herkules = 1;
    GrRahmen(300, 100, 400, 160);
    EXPECT_EQ(at(350, 104), 0);
    EXPECT_EQ(at(304, 130), 0);
}

// Both corners belong to the area: 10 and 20 hit, 9 and 21 miss. The button state must be exactly
// 1, so left and right together (3) are no hit.
TEST_F(Widgets, HitTestCountsBordersAndTheLeftButtonAlone) {
    struct Fall {
        int x, y, knoepfe, treffer;
    } faelle[] = {
        {20, 20, 1, 1}, {10, 10, 1, 1}, {15, 15, 1, 1}, {21, 15, 1, 0}, {15, 9, 1, 0},
        {15, 15, 0, 0}, {15, 15, 2, 0}, {15, 15, 3, 0},
    };
    for (const Fall& f : faelle) {
        pc::mouse_host_position(f.x, f.y);
        pc::mouse_host_buttons(f.knoepfe);
        // Cleared for each case so that the '?' below must come from this poll, which saw the
        // right button alone.
        TastaturZeichen = -1;
        EXPECT_EQ(GrIstImBereich(10, 10, 20, 20), f.treffer) << f.x << "," << f.y << " buttons " << f.knoepfe;
        EXPECT_EQ(MOUSE_X, f.x);
        EXPECT_EQ(MOUSE_Y, f.y);
        if (f.knoepfe == 2) {
            EXPECT_EQ(TastaturZeichen, '?');
        }
    }
    pc::mouse_host_buttons(0);
}

// The key is raised to upper case and then looked for in the label as written. 'o' finds the O of
// "Okay", while 'k' becomes 'K' and misses the small k.
TEST_F(Widgets, ButtonShortcutsAreItsCapitalsAndNonLetters) {
    struct Fall {
        const char* label;
        int taste;
        int benutzt;
        // TastaturZeichen after the call. It holds the raised key even when the button did not use
        // it; 0x94 stays as it is and is no shortcut.
        int danach;
    } faelle[] = {
        {"Okay", 'o', 1, 'O'}, {"Okay", 'O', 1, 'O'}, {"Okay", 'k', 0, 'K'},
        {"plaY", 'y', 1, 'Y'}, {"stOp", 'o', 1, 'O'}, {"VG", 'g', 1, 'G'},
        {"+10", '+', 1, '+'},  {"M\x94gen", 0x94, 0, 0x94},
    };
    // The drawn face says "x" in every case, so the shortcuts can only come from the label given
    // to GrSchalt.
    GrSchalter(100, 100, 180, 130, "x", 1);
    for (const Fall& f : faelle) {
        pc::key_push(static_cast<uint8_t>(f.taste), 0);
        TastaturZeichen = -1;
        EXPECT_EQ(GrSchalt(100, 100, 180, 130, f.label), f.benutzt) << f.label << " " << f.taste;
        EXPECT_EQ(TastaturZeichen, f.danach) << f.label;
    }
    // Cursor up gives '+' and so works a "+" button.
    pc::key_push(0, 0x48);
    TastaturZeichen = -1;
    EXPECT_EQ(GrSchalt(100, 100, 180, 130, "+"), 1);
}

TEST_F(Widgets, ClickedButtonShowsItsPressUntilReleasedAndPutsItsFaceBack) {
    GrSchalter(100, 100, 180, 130, "Okay", 1);
    const auto gezeichnet = gratest::screen_copy();
    std::vector<uint8_t> gedrueckt;
    Nutzer n;
    n.bewege(140, 115).knoepfe(1).schau(gedrueckt).bewege(400, 400).knoepfe(0);
    TastaturZeichen = -1;
    // The time limit in the loop below turns a button that never reports its use into a failed
    // check instead of an endless test.
    int benutzt = 0;
    while (!benutzt && pc::now_ns() < 2000000000ull) benutzt = GrSchalt(100, 100, 180, 130, "Okay");
    EXPECT_EQ(benutzt, 1);  // released outside the button: still a use
    EXPECT_EQ(TastaturZeichen, -1);
    EXPECT_EQ(gratest::screen_copy(), gezeichnet);
    // While held the face stood two pixels right and two up.
    ASSERT_FALSE(gedrueckt.empty());
    // Compares the face five pixels in from the edges. The pixel drawn at (105, 105) must be found
    // at (107, 103) while the button is held.
    for (int y = 105; y <= 125; ++y)
        for (int x = 105; x <= 175; ++x)
            ASSERT_EQ(gedrueckt[(y - 2) * 640 + x + 2], gezeichnet[y * 640 + x]) << x << "," << y;
}

// The track runs from y = 40 (63) down to y = 180 (0), so y = 110 gives 70 * 63 / 140 = 31.5, cut
// to 31. Just below the track the value goes negative: y = 185 gives -2. At y = 30 the pointer no
// longer takes hold and the value passed in, 17, comes back.
TEST_F(Widgets, SliderValueFollowsThePointer) {
    struct Fall {
        int y, wert;
    } faelle[] = {{40, 63}, {110, 31}, {180, 0}, {185, -2}, {30, 17}};
    EXPECT_EQ(GrPoti(100, 30, 63, 17, "Red", 1), 17);
    pc::mouse_host_buttons(1);
    for (const Fall& f : faelle) {
        pc::mouse_host_position(115, f.y);
        EXPECT_EQ(GrPoti(100, 30, 63, 17, "Red", 0), f.wert) << f.y;
    }
    pc::mouse_host_buttons(0);
    pc::mouse_host_position(115, 110);
    // The pointer is on the track, but with the button up the passed value is returned unchanged.
    EXPECT_EQ(GrPoti(100, 30, 63, 17, "Red", 0), 17);
}

TEST_F(Widgets, UpDownControlStepsOncePerClickAndRepeatsWhileHeld) {
    GrRegler(100, 100, "Tempo", 1);
    EXPECT_EQ(at(115, 110), 0);  // tip of the up arrow
    EXPECT_EQ(at(115, 140), 0);  // tip of the down arrow

    // A click: one step, and no more once released.
    {
        Nutzer n;
        n.klick(115, 115);
        // Adding up the results of all polls in half a second shows a second step as 2 and a
        // missed click as 0.
        int summe = 0;
        while (pc::now_ns() < 500000000ull) summe += GrRegler(100, 100, "Tempo", 0);
        EXPECT_EQ(summe, 1);
        EXPECT_EQ(pressed, 0);
    }
    // Held: a step on every poll.
    pc::mouse_host_position(115, 135);
    pc::mouse_host_buttons(1);
    // The lower arrow steps by -1. `pressed` is set while the button is held and falls back to 0
    // at the poll that finds it released.
    EXPECT_EQ(GrRegler(100, 100, "Tempo", 0), -1);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(GrRegler(100, 100, "Tempo", 0), -1);
    EXPECT_EQ(GrRegler(100, 100, "Tempo", 0), -1);
    pc::mouse_host_buttons(0);
    EXPECT_EQ(GrRegler(100, 100, "Tempo", 0), 0);
    EXPECT_EQ(pressed, 0);
}

// Erasing does not bring back what lay under the mark: the whole block of 9 x 16 pixels is painted
// in colour 4, so a mark belongs on a panel of that colour.
TEST_F(Widgets, ArrowMarkIsErasedToThePanelColour) {
    GrMarke(50, 50, 1);
    EXPECT_FALSE(gratest::pixels_of(1).empty());
    GrMarke(50, 50, 0);
    for (int y = 50; y <= 65; ++y)
        for (int x = 50; x <= 58; ++x) EXPECT_EQ(at(x, y), 4);
}

}  // namespace
