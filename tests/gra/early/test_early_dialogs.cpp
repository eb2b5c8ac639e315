// The earlier dialogs konfigurator links: its own memory message and 60-pixel decision
// buttons, the rest as in the library of the other programs.
#include <gtest/gtest.h>

#include "gra/gra.h"
#include "test_dialog_support.h"

namespace {

using dlgtest::Nutzer;
using EarlyDialog = dlgtest::Dialog;

int bei(const std::vector<uint8_t>& bild, int x, int y) { return bild[y * 640 + x]; }

TEST_F(EarlyDialog, DecisionButtonsAreSixtyPixelsWide) {
    std::vector<uint8_t> offen;
    {
        Nutzer n;
        n.warte(100).schau(offen).taste('N');
        EXPECT_EQ(GrEntscheidung(20, 100, "Wirklich beenden?", "Ja", "Nein"), 0);
    }
    ASSERT_FALSE(offen.empty());
    // The first button from x1 + 70 to x1 + 130: its outer frame line is colour 3.
    EXPECT_EQ(bei(offen, 90, 170), 3);
    EXPECT_EQ(bei(offen, 150, 170), 3);
    EXPECT_EQ(bei(offen, 151, 170), 4) << "the window's face right of the button";
    EXPECT_EQ(gratest::screen_copy(), vorher);
}

TEST_F(EarlyDialog, MemoryMessageIsItsOwnText) {
    std::vector<uint8_t> erwartet, meldung;
    {
        Nutzer n;
        n.warte(100).schau(erwartet).taste(' ');
        GrTextFenster(40, 40, "Memory-Trouble\nProcess aborted");
    }
    knapp(16000);  // enough for the message's box, not for the decision box's
    {
        Nutzer n;
        n.warte(100).schau(meldung).taste(' ');
        EXPECT_EQ(GrEntscheidung(20, 100, "Really want to cancel printjob??? And this as well.", "Yes", "No"), -1);
    }
    ASSERT_FALSE(meldung.empty());
    EXPECT_EQ(meldung, erwartet);
    EXPECT_EQ(gratest::screen_copy(), vorher);
}

}  // namespace
