// Framed windows, message and decision boxes, the memory message, the idle-time dialog
// and font reloading.
#include <cstring>

#include "pc/dos/heap.h"
#include "pc/hw/keyboard.h"
#include "pc/hw/mouse.h"
#include "test_dialog_support.h"

namespace {

using dlgtest::Dialog;
using dlgtest::Nutzer;
using gratest::at;

using Fenster = Dialog;

// Reads a pixel from a saved picture, 640 bytes to a row, whereas at() reads the live screen. An
// index outside the picture throws instead of reading past it.
int bei(const std::vector<uint8_t>& bild, int x, int y) { return bild.at(y * 640 + x); }

TEST_F(Fenster, ClosingPutsBackEveryPixelOfTheRectangle) {
    struct Fall {
        // The rectangles mix edges on and off multiples of 8, touch the screen's borders, cover
        // the whole screen, and end with one just 8 pixels square.
        int x1, y1, x2, y2;
    } faelle[] = {{100, 100, 300, 200}, {101, 101, 300, 250}, {40, 40, 224, 190},
                  {0, 0, 639, 479},     {500, 400, 639, 479}, {10, 10, 17, 17}};
    for (const Fall& f : faelle) {
        FensterPuffer p;
        // Opening saves the background into p. Closing needs the same rectangle and the same p to
        // put it back.
        ASSERT_EQ(GrRahmenFensterAuf(f.x1, f.y1, f.x2, f.y2, p), 0);
        EXPECT_EQ(at(f.x1, f.y1), 3);
        // In the 8-pixel window the frame leaves no dependable interior, so the fill colour 4 is
        // looked for in the larger ones.
        if (f.x2 - f.x1 > 12) {
            EXPECT_EQ(at((f.x1 + f.x2) / 2, (f.y1 + f.y2) / 2), 4);
        }
        EXPECT_EQ(GrRahmenFensterZu(f.x1, f.y1, f.x2, f.y2, p), 0);
        EXPECT_EQ(gratest::screen_copy(), vorher) << f.x1 << "," << f.y1 << "-" << f.x2 << "," << f.y2;
        EXPECT_EQ(pc::farcoreleft(), frei);
    }
}

// The second window's saved background contains part of the first one, x 250 to 400 and y 200 to
// 300. Closed in the other order, the second would paint that part of the first back onto the
// screen.
TEST_F(Fenster, NestedWindowsComeOffInReverseOrder) {
    FensterPuffer a, b;
    ASSERT_EQ(GrRahmenFensterAuf(100, 100, 400, 300, a), 0);
    const auto mit_a = gratest::screen_copy();
    ASSERT_EQ(GrRahmenFensterAuf(250, 200, 500, 400, b), 0);
    GrRahmenFensterZu(250, 200, 500, 400, b);
    EXPECT_EQ(gratest::screen_copy(), mit_a);
    GrRahmenFensterZu(100, 100, 400, 300, a);
    EXPECT_EQ(gratest::screen_copy(), vorher);
}

TEST_F(Fenster, MessageBoxOfTheMemoryMessageHasItsLayoutAndAnyInputClosesIt) {
    // One way of closing the box. Keys that name no button and the right mouse button have to work
    // as well as a click on Okay.
    struct Fall {
        const char* was;
        std::function<void(Nutzer&)> schliessen;
    } faelle[] = {
        {"key x", [](Nutzer& n) { n.taste('x'); }},
        {"key o", [](Nutzer& n) { n.taste('o'); }},
        {"click on Okay", [](Nutzer& n) { n.klick(160, 165); }},
        {"right button", [](Nutzer& n) { n.knoepfe(2).knoepfe(0); }},
    };
    for (const Fall& f : faelle) {
        std::vector<uint8_t> offen;
        {
            Nutzer n;
            // The picture is taken while the box waits, before the closing input is queued, and
            // examined after the call has returned.
            n.warte(200).schau(offen);
            f.schliessen(n);
            EXPECT_EQ(GrTextFenster(40, 40, "Memory trouble\nProcess aborted"), 0) << f.was;
        }
        // -1 means that no key is pending, so the key that closed the box does not reach the next
        // dialog.
        EXPECT_EQ(TastaturZeichen, -1) << f.was;
        EXPECT_EQ(gratest::screen_copy(), vorher) << f.was;
        // Stops here if the box never polled long enough for the picture to be taken, since bei()
        // would throw on an empty one.
        ASSERT_FALSE(offen.empty());
        // The longest line has 15 characters: (15 + 8) * 8 = 184 pixels, so the box opened at x 40
        // ends at 224. Two lines give (2 + 4) * 20 + 30 = 150, so it ends at y 190.
        EXPECT_EQ(bei(offen, 40, 40), 3);
        EXPECT_EQ(bei(offen, 224, 190), 3);
        EXPECT_EQ(bei(offen, 225, 191), bei(vorher, 225, 191));
        EXPECT_EQ(bei(offen, 124, 150), 3);  // the button
        EXPECT_EQ(bei(offen, 204, 180), 3);
        // Takes the pointer off the place where the click case left it, so that the next box does
        // not open under it.
        pc::mouse_host_position(1, 1);
    }
}

TEST_F(Fenster, ShortMessageGetsTheSmallestBox) {
    std::vector<uint8_t> offen;
    Nutzer n;
    n.warte(100).schau(offen).taste(13);
    // Five characters would give (5 + 8) * 8 = 104 pixels. The box is 130 wide all the same, so
    // its right edge is at 230 and not at 204.
    GrTextFenster(100, 100, "Hallo");
    EXPECT_EQ(bei(offen, 230, 230), 3);
    EXPECT_EQ(bei(offen, 231, 230), bei(vorher, 231, 230));
    EXPECT_EQ(bei(offen, 230, 231), bei(vorher, 230, 231));
}

TEST_F(Fenster, MessageBoxShowsAtMostNineLines) {
    std::vector<uint8_t> offen;
    Nutzer n;
    n.warte(100).schau(offen).taste(13);
    // Twelve lines are passed in, but the height is that of nine: (9 + 4) * 20 + 30 = 290 pixels,
    // from y 20 to 310.
    GrTextFenster(100, 20, "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12");
    EXPECT_EQ(bei(offen, 230, 20 + 13 * 20 + 30), 3);  // the height of nine lines
    EXPECT_EQ(bei(offen, 230, 20 + 13 * 20 + 31), bei(vorher, 230, 20 + 13 * 20 + 31));
    EXPECT_EQ(gratest::screen_copy(), vorher);
}

TEST_F(Fenster, DecisionBoxWaitsForOneOfItsTwoButtons) {
    // One way of answering, with the value the box must return: 1 for the first button and 0 for
    // the second. Enter, Esc and other letters leave it open, unlike the message box.
    struct Fall {
        const char* was;
        std::function<void(Nutzer&)> eingabe;
        int ergebnis;
    } faelle[] = {
        {"Y", [](Nutzer& n) { n.taste('y'); }, 1},
        {"other keys, then N", [](Nutzer& n) { n.taste('x').taste(13).taste(27).taste('q').taste('n'); }, 0},
        {"click on Yes", [](Nutzer& n) { n.klick(125, 165); }, 1},
        {"click on No", [](Nutzer& n) { n.klick(310, 165); }, 0},
    };
    const char* frage = "Really want to cancel printjob???";
    for (const Fall& f : faelle) {
        std::vector<uint8_t> offen;
        {
            Nutzer n;
            n.warte(100).schau(offen);
            f.eingabe(n);
            // The labels' first letters act as keys, here typed in lower case.
            EXPECT_EQ(GrEntscheidung(20, 100, frage, "Yes", "No"), f.ergebnis) << f.was;
        }
        EXPECT_EQ(TastaturZeichen, -1);
        EXPECT_EQ(gratest::screen_copy(), vorher) << f.was;
        // The box spans x 20 to 414; buttons of 70 pixels.
        EXPECT_EQ(bei(offen, 414, 200), 3);
        EXPECT_EQ(bei(offen, 415, 200), bei(vorher, 415, 200));
        // The buttons lie 70 pixels in from the box's edges, x 90 to 160 and 274 to 344, so the
        // clicks at 125 and 310 fall inside them.
        EXPECT_EQ(bei(offen, 90, 150), 3);
        EXPECT_EQ(bei(offen, 160, 180), 3);
        EXPECT_EQ(bei(offen, 274, 150), 3);
        EXPECT_EQ(bei(offen, 344, 180), 3);
        pc::mouse_host_position(1, 1);
    }
}

TEST_F(Fenster, WithoutMemoryForTheBackgroundTheMemoryMessageShowsAndTheDialogGivesUp) {
    // Enough for the message's own box, not for the decision box's.
    knapp(16000);
    std::vector<uint8_t> meldung;
    {
        // The one key in the script closes the memory message. The decision box itself must not
        // wait for anything, or the run would go on until the emergency brake.
        Nutzer n;
        n.warte(100).schau(meldung).taste(' ');
        // -1 tells the caller that no decision was made, as distinct from 0 for the second button.
        EXPECT_EQ(GrEntscheidung(20, 100, "Really want to cancel printjob??? And this as well.", "Yes", "No"), -1);
    }
    EXPECT_EQ(gratest::screen_copy(), vorher);
    ASSERT_FALSE(meldung.empty());
    EXPECT_EQ(bei(meldung, 40, 40), 3);  // the box of "Memory trouble\nProcess aborted"
    EXPECT_EQ(bei(meldung, 224, 190), 3);
    EXPECT_EQ(bei(meldung, 124, 150), 3);
    EXPECT_EQ(TastaturZeichen, -1);
}

TEST_F(Fenster, WithNoMemoryAtAllNothingShowsAndNothingWaits) {
    // Too little even for the message's own background, so no script is needed: nothing may open
    // and wait.
    knapp(2000);
    EXPECT_EQ(GrEntscheidung(20, 100, "Quit?", "Ja", "Nein"), -1);
    // The message box gives 0 here just as it does after being shown, so its result does not tell
    // whether it appeared.
    EXPECT_EQ(GrTextFenster(100, 100, "Hallo"), 0);
    FensterPuffer p;
    EXPECT_EQ(GrRahmenFensterAuf(0, 0, 639, 479, p), -1);
    EXPECT_EQ(gratest::screen_copy(), vorher);
    // The limit is 100 ms of the virtual clock that the dialogs poll, not of real time.
    EXPECT_LT(pc::now_ns(), 100000000ull);  // nobody waited for input
}

// ---- the idle-time dialog ----

using SaverIdleTime = Dialog;

TEST_F(SaverIdleTime, ValueStepsByTenWithinItsLimits) {
    // One run of the dialog: start is put into the global before the call, ende is what it must
    // hold after Esc.
    struct Fall {
        const char* was;
        int start;
        std::function<void(Nutzer&)> eingabe;
        int ende;
    } faelle[] = {
        {"+ five times", 90, [](Nutzer& n) { for (int i = 0; i < 5; ++i) n.taste('+'); }, 140},
        {"up to the top", 300, [](Nutzer& n) { for (int i = 0; i < 10; ++i) n.erweitert(0x48); }, 360},
        {"down to the bottom", 40, [](Nutzer& n) { for (int i = 0; i < 10; ++i) n.erweitert(0x50); }, 10},
        {"arrow clicks", 90, [](Nutzer& n) { n.klick(145, 115).klick(145, 115).klick(145, 135); }, 100},
    };
    // Steps are 10 and the range is 10 to 360. From 300 ten steps up would give 400 and stop at
    // 360; from 40 ten down stop at 10. Two clicks on the upper arrow and one on the lower make 90
    // + 10 + 10 - 10 = 100.
    for (const Fall& f : faelle) {
        BildSchirmSchonZeit = f.start;
        {
            Nutzer n;
            n.warte(100);
            f.eingabe(n);
            // Esc closes the dialog and keeps the changed value; there is no way back to the start
            // value in these cases.
            n.taste(27);
            BildSchirmSchoner(0, 0);
        }
        EXPECT_EQ(BildSchirmSchonZeit, f.ende) << f.was;
        EXPECT_EQ(gratest::screen_copy(), vorher) << f.was;
        EXPECT_EQ(TastaturZeichen, -1);
    }
}

TEST_F(SaverIdleTime, AcceptIsTheRectangleItIsDrawnOn) {
    std::vector<uint8_t> offen, danach;
    Nutzer n;
    // (170, 175) lies left of the drawn button: no press. (250, 175) lies on it.
    n.warte(100).schau(offen).klick(170, 175).warte(200).schau(danach).klick(250, 175);
    BildSchirmSchoner(0, 0);
    ASSERT_FALSE(danach.empty());
    // The drawn button spans x 180 to 260 and y 160 to 190, so the first click misses it by 10
    // pixels.
    EXPECT_EQ(bei(offen, 180, 160), 3);
    EXPECT_EQ(bei(offen, 260, 190), 3);
    // Had the first click closed the dialog, the second picture would show the restored background
    // instead.
    EXPECT_EQ(danach, offen);  // still open after the first click
    EXPECT_EQ(gratest::screen_copy(), vorher);
}

// ---- font reloading ----

using Fonts = Dialog;

TEST_F(Fonts, LoadFontReplacesTheFontsOfThePrefixAndReportsAMissingOne) {
    // Glyph bytes are computed from glyph and row, so a byte read from the wrong place in the font
    // shows up.
    gratest::write_font("TEST8X16.FNT", 16, [](int g, int k) { return uint8_t(g + k); });
    gratest::write_font("TEST8X8.FNT", 8, [](int g, int k) { return uint8_t(g * 3 + k); }, 256 * 8);
    std::vector<uint8_t> alt6x12(font6x12, font6x12 + 3072);
    // The 6x12 file does not exist yet, which gives -1, but the two fonts that were found are
    // loaded all the same.
    EXPECT_EQ(GrLoadFont("TEST"), -1);
    // The glyph data start 2 bytes into the array. Row 3 of glyph 65 is at 2 + 16 * 65 + 3 = 1045
    // and must hold 68.
    EXPECT_EQ(font8x16[2 + 16 * 65 + 3], uint8_t(65 + 3));
    EXPECT_EQ(font8x8[2 + 8 * 65 + 3], uint8_t(65 * 3 + 3));
    // A missing file leaves the old font in place; 3072 bytes are 256 glyphs of 12 rows.
    EXPECT_EQ(std::vector<uint8_t>(font6x12, font6x12 + 3072), alt6x12);
    EXPECT_EQ(gratest::screen_copy(), vorher);

    gratest::write_font("TEST6X12.FNT", 12, [](int, int) { return uint8_t(0x55); }, 256 * 12);
    EXPECT_EQ(GrLoadFont("TEST"), 0);
    EXPECT_EQ(font6x12[100], 0x55);

    // The standard set comes back from the installed fonts.
    EXPECT_EQ(GrReLoadFont(), 0);
    EXPECT_EQ(GrLoadFont("NORM"), 0);
    // Compares a byte away from the start, which held 0x55 like the rest of the test font.
    EXPECT_NE(font6x12[100 + 12 * 65], 0x55);
    EXPECT_EQ(gratest::screen_copy(), vorher);
}

TEST_F(Fonts, WithoutMemoryForTheWindowNothingIsLoaded) {
    // The font file is there, so an unchanged font can come only from the missing window memory.
    gratest::write_font("TEST8X16.FNT", 16, [](int, int) { return uint8_t(0xAA); });
    std::vector<uint8_t> alt(font8x16, font8x16 + 4096);
    knapp(2000);
    // The result is 0 although nothing was loaded: -1 reports a missing font, not missing memory.
    EXPECT_EQ(GrLoadFont("TEST"), 0);
    EXPECT_EQ(std::vector<uint8_t>(font8x16, font8x16 + 4096), alt);
}

}  // namespace
