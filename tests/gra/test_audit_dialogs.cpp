// The list chooser's number field after the slider, and file name patterns in a root.
#include <cctype>
#include <cstring>
#include <string>

#include "gra/gra_dialog.h"
#include "pc/dos/dos.h"
#include "pc/dos/heap.h"
#include "pc/hw/keyboard.h"
#include "pc/hw/mouse.h"
#include "test_dialog_support.h"

namespace {

using dlgtest::Dialog;
using dlgtest::Nutzer;

constexpr int DOWN = 0x50;

using ListSlider = Dialog;

// Dragging the slider to 19 of 30 shows entry 11 in the first row: the number field
// under the slider must read 11, not the slider's own 19 written over it.
TEST_F(ListSlider, AfterReleaseTheNumberFieldShowsTheFirstRowsEntry) {
    std::string text;
    for (int i = 1; i <= 30; ++i) text += "Lied " + std::to_string(i) + (i < 30 ? "\n" : "");
    std::vector<uint8_t> losgelassen;
    int ergebnis;
    {
        Nutzer n;
        n.warte(100).bewege(375, 230).knoepfe(1).warte(100).knoepfe(0).warte(100).schau(losgelassen);
        n.erweitert(DOWN).taste(13);
        ergebnis = GrListe(150, 100, text.data());
    }
    EXPECT_EQ(ergebnis, 12);  // entry 11 (0-based) on row 0
    EXPECT_EQ(gratest::screen_copy(), vorher);
    ASSERT_FALSE(losgelassen.empty());
    // The field as it looks with nothing but 11 in it.
    GrMouseOff();
    GrFlaeche(360, 331, 390, 350, 4);
    GrCenterTextxy(375, 340, "11", 0, 0);
    GrMouseOn();
    for (int y = 331; y <= 350; ++y)
        for (int x = 360; x <= 390; ++x)
            ASSERT_EQ(losgelassen[y * 640 + x], gratest::at(x, y)) << x << "," << y;
}

using DirSlider = Dialog;

// 30 files, [..], 4 drives: 35 entries. The slider dragged to its lowest row gives 34 as
// the first entry, more than the list can show from; the rows then start at 19, and so
// must the number field.
TEST_F(DirSlider, AfterReleaseTheNumberFieldShowsTheClampedFirstEntry) {
    for (int i = 0; i < 30; ++i) gratest::write_file(("F" + std::to_string(10 + i) + ".QVL").c_str(), "f");
    std::vector<uint8_t> losgelassen;
    char wohin[80];
    {
        Nutzer n;
        n.warte(100).bewege(235, 345).knoepfe(1).warte(100).knoepfe(0).warte(100).schau(losgelassen).taste(27);
        ASSERT_EQ(GrDir(90, 90, "*.QVL", wohin), wohin);
    }
    EXPECT_EQ(gratest::screen_copy(), vorher);
    ASSERT_FALSE(losgelassen.empty());
    GrMouseOff();
    GrFlaeche(220, 361, 250, 380, 4);
    GrCenterTextxy(235, 370, "19", 0, 0);
    GrMouseOn();
    for (int y = 361; y <= 380; ++y)
        for (int x = 220; x <= 250; ++x)
            ASSERT_EQ(losgelassen[y * 640 + x], gratest::at(x, y)) << x << "," << y;
}

using RootPattern = Dialog;

std::string gross(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A pattern in a root lists that root, so the root becomes the current directory: the
// names the browser returns are opened there.
TEST_F(RootPattern, APatternInARootChangesToThatRoot) {
    for (const char* muster : {"C:\\*.QVL", "\\*.QVL", "c:\\*.qvl"}) {
        pc::dos_chdir(dos_folder.c_str());
        char dat[80];
        std::strcpy(dat, muster);
        {
            Nutzer n;
            n.warte(100).taste(13).warte(100).taste(27);
            GrWaehleDatei(90, 90, dat);
        }
        EXPECT_STREQ(dat, "") << muster;
        EXPECT_EQ(gross(pc::dos_cwd()), "C:\\") << muster;
        EXPECT_EQ(gratest::screen_copy(), vorher) << muster;
        EXPECT_EQ(pc::farcoreleft(), frei) << muster;
    }
}

}  // namespace
