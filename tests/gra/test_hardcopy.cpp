// Screen hardcopy: the bytes the laser and the needle printout send for small rectangles,
// the saved strips, cancelling with Esc, and printouts that do not reach their destination.
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "printer_fixture.h"
#include "pc/hw/keyboard.h"
#include "pc/screen.h"
#include "pc/hw/vga.h"
#include "tests/support/image.h"

namespace {

using dlgtest::Nutzer;
using print_test::Printing;
using print_test::n_mal;

const std::string ESC = "\x1B";
const std::string LASER_ENDE = std::string(1, '\0') + ESC + "*rB";
const std::string ZEILENABSTAND = ESC + "3\x18";

std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s += char(v);
    return s;
}

// The built-in needle printer: a band header for m print columns and 125 blank columns.
std::string band_kopf(int m) { return ESC + "*\x27" + bytes({m & 0xFF, m >> 8}) + n_mal(125 * 3, 0); }

using Laser = Printing;

TEST_F(Laser, RowsAreSentAsResolutionRasterRowsAndEnd) {
    struct Fall {
        const char* was;
        int dpi;
        std::function<void()> bild;
        int x1, y1, x2, y2;
        std::string strom;
    } faelle[] = {
        {"a row of 640 pixels at 100 dpi", 1, [] { GrLine(0, 5, 639, 5, 3); }, 0, 5, 640, 6,
         ESC + "*t100R" + ESC + "*b94W" + n_mal(10, 0) + n_mal(80, '\xFF') + n_mal(18, 0) + LASER_ENDE},
        {"13 pixels wide: the last five are lost; 26 goes as 18", 0,
         [] {
             for (int x : {103, 104, 106}) pc::putpixel(x, 10, 9);
             GrLine(108, 10, 112, 10, 9);
             GrLine(100, 11, 112, 11, 1);
         },
         100, 10, 113, 12,
         ESC + "*t75R" + ESC + "*b10W" + n_mal(5, 0) + "\x12" + n_mal(13, 0) + ESC + "*b10W" + n_mal(5, 0) + "\xFF" +
             n_mal(13, 0) + LASER_ENDE},
        {"a code outside 0 to 3 prints at 100 dpi", 7, [] {}, 0, 0, 8, 1,
         ESC + "*t100R" + ESC + "*b15W" + n_mal(29, 0) + LASER_ENDE},
        {"300 dpi, the leftmost pixel in bit 7", 3, [] { pc::putpixel(8, 0, 15); }, 0, 0, 16, 1,
         ESC + "*t300R" + ESC + "*b36W" + n_mal(30, 0) + bytes({0, 0x80}) + n_mal(38, 0) + LASER_ENDE},
        {"no rows", 2, [] {}, 0, 7, 16, 7, ESC + "*t150R" + LASER_ENDE},
    };
    for (const Fall& f : faelle) {
        leer();
        f.bild();
        const auto bild = gratest::screen_copy();
        setzelaserdpi(f.dpi);
        EXPECT_EQ(laserdrucke(f.x1, f.y1, f.x2, f.y2), 0) << f.was;
        EXPECT_EQ(print_test::unterschied(strom(), f.strom), "") << f.was;
        EXPECT_EQ(gratest::screen_copy(), bild) << f.was << ": the strips come back";
        std::remove((folder + "/PRN.OUT").c_str());
    }
}

TEST_F(Laser, TheStripRightOfTheRectangleIsWhiteWhileItPrintsAndComesBack) {
    // The image bytes reach 8 pixels past a 13-pixel rectangle at x 13 to 15: the strip at
    // x2 is cleared, so what stands there is not printed.
    GrLine(0, 0, 30, 0, 2);
    setzelaserdpi(0);
    const auto bild = gratest::screen_copy();
    EXPECT_EQ(laserdrucke(0, 0, 13, 1), 0);
    EXPECT_EQ(print_test::unterschied(strom(), ESC + "*t75R" + ESC + "*b10W" + n_mal(5, 0) + "\xFF" + n_mal(13, 0) + LASER_ENDE), "");
    EXPECT_EQ(gratest::screen_copy(), bild);
}

TEST_F(Laser, WithoutMemoryForTheStripsTheyAreClearedAfterwards) {
    const auto bild = vorher;  // the patterned screen of the dialog tests
    knapp(20);  // neither strip fits
    EXPECT_EQ(laserdrucke(100, 50, 200, 60), 0);
    const std::string ohne = strom();
    for (int y = 0; y < pc::SCREEN_H; ++y)
        for (int x = 0; x < pc::SCREEN_W; ++x) {
            const bool streifen = y >= 50 && y <= 60 && ((x >= 100 && x <= 104) || (x >= 200 && x <= 223));
            ASSERT_EQ(gratest::at(x, y), streifen ? 0 : bild[y * pc::SCREEN_W + x]) << x << "," << y;
        }
    // The same bytes as with the strips saved.
    for (int y = 50; y <= 60; ++y)
        for (int x = 0; x < pc::SCREEN_W; ++x) pc::putpixel(x, y, bild[y * pc::SCREEN_W + x]);
    std::remove((folder + "/PRN.OUT").c_str());
    knapp(400000);
    EXPECT_EQ(laserdrucke(100, 50, 200, 60), 0);
    EXPECT_EQ(print_test::unterschied(strom(), ohne), "");
    EXPECT_EQ(gratest::screen_copy(), bild);
}

TEST_F(Laser, PageEjectIsOneFormFeed) {
    laserseiteraus();
    EXPECT_EQ(print_test::unterschied(strom(), "\x0C"), "");
}

using Needle = Printing;

TEST_F(Needle, BandsAreSentAsBitImageColumns) {
    struct Fall {
        const char* was;
        std::function<void()> einstellen;
        std::vector<std::pair<int, int>> punkte;
        int x1, y1, x2, y2;
        std::string strom;
    } faelle[] = {
        {"built-in: 2 x 2 needles a pixel, top and bottom pixel", [] {}, {{10, 0}, {11, 11}}, 10, 0, 12, 12,
         ZEILENABSTAND + band_kopf(129) + bytes({0xC0, 0, 0, 0xC0, 0, 0, 0, 0, 3, 0, 0, 3}) + ZEILENABSTAND + "\n"},
        {"the last band takes the rows below the rectangle", [] {}, {{0, 12}, {0, 20}, {0, 24}}, 0, 0, 1, 13,
         ZEILENABSTAND + band_kopf(127) + n_mal(6, 0) + ZEILENABSTAND + "\n" + band_kopf(127) +
             bytes({0xC0, 0, 0xC0, 0xC0, 0, 0xC0}) + ZEILENABSTAND + "\n"},
        {"three needles a pixel: the top pixel is 224 in the top byte",
         [] { DrNpPV = 3, DrNpPH = 1, DrRLiP = 0; }, {{0, 0}, {0, 7}}, 0, 0, 1, 8,
         ZEILENABSTAND + ESC + "*\x27" + bytes({1, 0, 0xE0, 0, 7}) + ZEILENABSTAND + "\n"},
        {"13 pixels wide: every column is printed", [] { DrNpPH = 1, DrRLiP = 0; }, {{12, 0}}, 0, 0, 13, 12,
         ZEILENABSTAND + ESC + "*\x27" + bytes({13, 0}) + n_mal(36, 0) + bytes({0xC0, 0, 0}) + ZEILENABSTAND + "\n"},
        {"16 needles, two bytes a column and two blank bytes",
         [] { DrNiB = 16, DrNpPH = 1, DrRLiP = 1; }, {{0, 0}, {0, 7}}, 0, 0, 1, 8,
         ZEILENABSTAND + ESC + "*\x27" + bytes({2, 0, 0, 0, 0xC0, 3}) + ZEILENABSTAND + "\n"},
        {"a needle count that gives no band height prints nothing and feeds no paper",
         [] { DrNpPV = 0, DrNpPH = 1, DrRLiP = 0; }, {{0, 0}}, 0, 0, 1, 2, ""},
        {"neither does one of fewer needles than a pixel takes", [] { DrNiB = 8, DrNpPV = 9; }, {{0, 0}}, 0, 0, 640, 480, ""},
    };
    for (const Fall& f : faelle) {
        gratest::reset_globals();
        f.einstellen();
        leer();
        punkte(f.punkte);
        EXPECT_EQ(nadeldruck(f.x1, f.y1, f.x2, f.y2), 0) << f.was;
        EXPECT_EQ(print_test::unterschied(strom(), f.strom), "") << f.was;
        std::remove((folder + "/PRN.OUT").c_str());
    }
}

TEST_F(Needle, ADescriptionDrivesTheStream) {
    // Eight needles, one a pixel, one column a pixel, two blank columns, two strikes.
    gratest::write_file("NADEL9.PRT",
                        "9-Nadel-Drucker\r\n----------\r\nSpalten: 1\r\nNadeln je Punkt: 1\r\nNadeln: 8\r\n"
                        "Rand: 2\r\nZusatz: 1\r\nKlein: 27, 74, 1\r\nInit: 27, 64\r\nZeile: 27, 51, 24\r\n"
                        "Grafik: 27, 75\r\n");
    ASSERT_EQ(ladedrucker("NADEL9.PRT"), 0);
    EXPECT_EQ(wievielnadeln(), 8);
    leer();
    punkte({{0, 3}, {0, 4}, {0, 6}, {1, 0}});  // 00011010 = 26, sent as 24 with one needle a pixel
    EXPECT_EQ(nlqdrucke24(0, 0, 2, 8), 0);
    const std::string schlag = ESC + "K" + bytes({4, 0, 0, 0, 24, 0x80}) + ESC + "J\x01\r";
    EXPECT_EQ(print_test::unterschied(strom(), ESC + "@" + ZEILENABSTAND + schlag + schlag + ZEILENABSTAND + "\n"), "");
}

TEST_F(Needle, BandHeightIsNeedlesOverNeedlesPerPixel) {
    EXPECT_EQ(wievielnadeln(), 12);
    DrNpPV = 3;
    EXPECT_EQ(wievielnadeln(), 8);
    DrNiB = 8, DrNpPV = 1;
    EXPECT_EQ(wievielnadeln(), 8);
    DrNpPV = 0;
    EXPECT_EQ(wievielnadeln(), 0);
}

// ---- cancelling ----

constexpr int JA_X = 125, NEIN_X = 309, KNOPF_Y = 85;  // the buttons of the box at (20, 20)

// A job on a screen drawn anew each time (the needle printout leaves its progress marks).
struct Auftrag {
    const char* was;
    std::function<int()> drucken;
};
const Auftrag AUFTRAEGE[] = {
    {"laser", [] { GrClear(0), GrLine(0, 3, 639, 20, 1); return laserdrucke(0, 0, 640, 30); }},
    {"needles", [] { GrClear(0), GrLine(0, 3, 639, 20, 1); return nadeldruck(0, 0, 640, 30); }},
};

using Cancel = Printing;

TEST_F(Cancel, EscAsksAndNoGoesOnToTheWholeStream) {
    for (const Auftrag& a : AUFTRAEGE) {
        ASSERT_EQ(a.drucken(), 0);
        const std::string ganz = strom();
        std::remove((folder + "/PRN.OUT").c_str());
        std::vector<uint8_t> frage;
        pc::key_push(27, 1);
        {
            Nutzer n;
            n.warte(100).schau(frage).klick(NEIN_X, KNOPF_Y);
            EXPECT_EQ(a.drucken(), 0) << a.was;
        }
        EXPECT_EQ(print_test::unterschied(strom(), ganz), "") << a.was;
        ASSERT_FALSE(frage.empty()) << a.was;
        EXPECT_EQ(frage[30 * pc::SCREEN_W + 30], 4) << a.was << ": the box is open";
        std::remove((folder + "/PRN.OUT").c_str());
    }
}

// The question as the user sees it, pointer included, against the reviewed screenshot
// (GRA_NEUE_BILDER=1 writes it anew, to be looked at before it is committed).
TEST_F(Cancel, TheQuestionLooksAsReviewed) {
    const std::string golden = std::string(MELODIAR_SOURCE_DIR) + "/tests/data/gra/print_cancelled.png";
    const std::string bild = folder + "/frage.png";
    pc::key_push(27, 1);
    {
        Nutzer n;
        n.bewege(200, 200).warte(100).tu([&] { pc::screenshot(bild.c_str()); }).klick(NEIN_X, KNOPF_Y);
        EXPECT_EQ(AUFTRAEGE[0].drucken(), 0);
    }
    if (std::getenv("GRA_NEUE_BILDER")) std::filesystem::copy_file(bild, golden, std::filesystem::copy_options::overwrite_existing);
    const test_support::Image ist = test_support::read_png(bild), soll = test_support::read_png(golden);
    ASSERT_TRUE(ist.ok && soll.ok);
    EXPECT_TRUE(ist.rgb == soll.rgb) << "the question differs from " << golden;
}

TEST_F(Cancel, YesEndsAtOnceWithoutTheEndSequence) {
    for (const Auftrag& a : AUFTRAEGE) {
        ASSERT_EQ(a.drucken(), 0);
        const std::string ganz = strom();
        std::remove((folder + "/PRN.OUT").c_str());
        pc::key_push(27, 1);
        {
            Nutzer n;
            n.warte(100).klick(JA_X, KNOPF_Y);
            EXPECT_EQ(a.drucken(), 1) << a.was;
        }
        // The first row (laser) or band (needles) and nothing more.
        const size_t erste = std::strcmp(a.was, "laser") == 0 ? 7 + 6 + 108 : 3 + 5 + 125 * 3 + 640 * 6 + 4;
        EXPECT_EQ(print_test::unterschied(strom(), ganz.substr(0, erste)), "") << a.was;
        std::remove((folder + "/PRN.OUT").c_str());
    }
}

TEST_F(Cancel, OtherKeysAreReadAndDiscarded) {
    for (const Auftrag& a : AUFTRAEGE) {
        ASSERT_EQ(a.drucken(), 0);
        const std::string ganz = strom();
        std::remove((folder + "/PRN.OUT").c_str());
        pc::key_push('a', 0x1E);
        pc::key_push(0, 27);  // an extended key whose scan code is the Esc character
        pc::key_push(13, 0x1C);
        EXPECT_EQ(a.drucken(), 0) << a.was;
        EXPECT_EQ(pc::key_queue_length(), 0) << a.was;
        EXPECT_EQ(print_test::unterschied(strom(), ganz), "") << a.was;
        std::remove((folder + "/PRN.OUT").c_str());
    }
}

// Esc is read between the strikes of a band too, so a band of many strikes can be stopped
// after its first.
TEST_F(Cancel, EscBetweenStrikesEndsTheJobAfterTheStrikeItCameIn) {
    DrDpP = 3, DrNpPH = 1, DrRLiP = 0;
    leer();
    pc::key_push(27, 1);
    {
        Nutzer n;
        n.warte(100).klick(JA_X, KNOPF_Y);
        EXPECT_EQ(nadeldruck(0, 0, 1, 12), 1);
    }
    const std::string schlag = ESC + "*\x27" + bytes({1, 0, 0, 0, 0}) + ESC + "3\x01\r";
    EXPECT_EQ(print_test::unterschied(strom(), ZEILENABSTAND + schlag), "");
}

// A termination ends the program at the next strike, not after a band of 32,768 of them.
TEST_F(Cancel, TerminationEndsAPrintoutOfEndlessStrikesAtOnce) {
    DrDpP = 32767;
    leer();
    // The death test's child runs this test anew in a folder of its own: the parent names
    // the printer's file.
    if (!std::getenv("MELODIAR_TEST_PRN")) setenv("MELODIAR_TEST_PRN", (folder + "/PRN.OUT").c_str(), 1);
    const std::string prn = std::getenv("MELODIAR_TEST_PRN");
    EXPECT_EXIT(
        {
            drucker(prn);
            std::raise(SIGTERM);
            nadeldruck(0, 0, 640, 480);
            std::exit(0);
        },
        ::testing::ExitedWithCode(128 + SIGTERM), "");
    unsetenv("MELODIAR_TEST_PRN");
    EXPECT_LT(std::filesystem::file_size(prn), 100000u) << "one strike of 4,221 bytes";
}

}  // namespace

// ---- printouts that do not arrive ----

// A printout that does not reach its destination returns a result of its own, neither done
// nor cancelled, and the one line on standard error says why.
using Undelivered = Printing;

TEST_F(Undelivered, EveryRouteThatCannotBeWrittenSaysWhy) {
    std::ofstream(folder + "/datei") << "x";
    struct Fall {
        const char* was;
        std::string drucker;
        std::string grund;
    } faelle[] = {
        {"a folder that does not exist", folder + "/fehlt/PRN.OUT", "No such file or directory"},
        {"a command that fails", "|false", "exit status 1"},
        {"a command that takes everything and exits 3", "|cat >/dev/null; exit 3", "exit status 3"},
        {"a command killed by a signal", "|cat >/dev/null; kill -9 $$", "Killed"},
        {"pdf: in a folder that does not exist", "pdf:" + folder + "/fehlt/druck.pdf", "No such file or directory"},
        {"png: where a file stands", "png:" + folder + "/datei", "Not a directory"},
        {"png: where no folder can be made", "png:" + folder + "/fehlt/seiten", "No such file or directory"},
    };
    for (const Fall& f : faelle)
        for (const Auftrag& a : AUFTRAEGE) {
            drucker(f.drucker);
            testing::internal::CaptureStderr();
            const int ergebnis = a.drucken();
            const std::string meldung = testing::internal::GetCapturedStderr();
            EXPECT_EQ(ergebnis, DRUCKER_FEHLER) << f.was << ", " << a.was;
            EXPECT_NE(meldung.find("pc: cannot print to"), std::string::npos) << f.was << ", " << a.was << ": " << meldung;
            EXPECT_NE(meldung.find(f.grund), std::string::npos) << f.was << ", " << a.was << ": " << meldung;
            EXPECT_EQ(std::count(meldung.begin(), meldung.end(), '\n'), 1) << f.was << ", " << a.was << ": " << meldung;
        }
    // The same routes that work: done, and nothing said.
    for (const std::string& gut : {folder + "/PRN.OUT", std::string("|cat >/dev/null"), "pdf:" + folder + "/druck.pdf",
                                   "png:" + folder + "/seiten"}) {
        drucker(gut);
        testing::internal::CaptureStderr();
        EXPECT_EQ(AUFTRAEGE[0].drucken(), 0) << gut;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << gut;
    }
}

// A disk that takes no more (here: a file-size limit of 512 bytes, which the PDF passes).
TEST_F(Undelivered, APdfThatTheDiskCannotTakeSaysWhy) {
    drucker("pdf:" + folder + "/druck.pdf");
    rlimit vorher;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &vorher), 0);
    rlimit klein = vorher;
    klein.rlim_cur = 512;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &klein), 0);
    testing::internal::CaptureStderr();
    const int ergebnis = AUFTRAEGE[0].drucken();
    const std::string meldung = testing::internal::GetCapturedStderr();
    setrlimit(RLIMIT_FSIZE, &vorher);
    EXPECT_EQ(ergebnis, DRUCKER_FEHLER);
    EXPECT_NE(meldung.find(std::strerror(EFBIG)), std::string::npos) << meldung;
    EXPECT_FALSE(std::filesystem::exists(folder + "/druck.pdf"));
}
