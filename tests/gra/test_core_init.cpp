// Start and end of GRA: colours and COLOR.UFR, fonts from the current or the installed
// folder, the start directory, the palette and the primitives.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "gra/gra_internal.h"
#include "gra_fixture.h"
#include "pc/dos/dos.h"
#include "pc/hw/vga.h"

namespace {

using gratest::at;

// Checks one DAC register against six-bit values. The checks don't stop at a mismatch, so a wrong
// colour is reported with all its differing parts.
void expect_dac(int reg, int r, int g, int b) {
    uint8_t rgb[3];
    pc::dac_get(reg, rgb);
    EXPECT_EQ(rgb[0], r) << "DAC " << reg;
    EXPECT_EQ(rgb[1], g) << "DAC " << reg;
    EXPECT_EQ(rgb[2], b) << "DAC " << reg;
}

// Holds GrInit back so that a test can first lay out files, DAC values or font folders. TearDown
// closes the graphics only if they are still active, so a test may call GrClose itself.
class Start : public gratest::GraTest {
protected:
    bool start_gra() override { return false; }
};

TEST_F(Start, BuiltInColoursWithoutColourFile) {
    GrInit();
    // Register 0 takes the background from GR_ROT, GR_GELB and GR_BLAU, register 1 the foreground
    // from the three names ending in V.
    expect_dac(0, 11, 2, 21);
    expect_dac(1, 58, 61, 16);
    expect_dac(3, 36, 36, 36);
    expect_dac(4, 43, 43, 43);
    expect_dac(5, 50, 50, 50);
    expect_dac(6, 2, 2, 2);
    EXPECT_EQ(gx, 639);
    EXPECT_EQ(gy, 479);
    EXPECT_EQ(Hercules, 0);
    EXPECT_EQ(Herkules, 0);
    EXPECT_NE(GrNotiz[0], 0);
    EXPECT_LT(std::strlen(GrNotiz), sizeof GrNotiz);
}

TEST_F(Start, ColourFileIsReadAsSixBytes) {
    struct Case { std::string bytes; int fg[3], bg[3]; };
    // The file order is red foreground, red background, green background, green foreground, blue
    // background, blue foreground: bytes 1 to 6 give foreground 1, 4, 6 and background 2, 3, 5.
    // The explicit lengths keep the zero byte, which would otherwise end the string.
    const Case cases[] = {
        {std::string("\x01\x02\x03\x04\x05\x06", 6), {1, 4, 6}, {2, 3, 5}},
        // no text translation: CR LF, the end-of-file byte and 0 are values like any other
        {std::string("\x0D\x0A\x1A\x00\x3F\x20", 6), {13, 0, 32}, {10, 26, 63}},
        // the DAC's six bits of each byte
        {std::string("\x40\x7F\xFF\x80\x3F\xC1", 6), {0, 0, 1}, {63, 63, 63}},
        // a short file keeps the built-in values for what it lacks
        {std::string("\x09\x08\x07", 3), {9, 61, 16}, {8, 7, 21}},
        {std::string(), {58, 61, 16}, {11, 2, 21}},
    };
    for (const Case& c : cases) {
        // Needed on each pass: GrInit leaves the file's values in the globals, and the short and
        // empty files would then keep the previous case's colours instead of the built-in ones.
        gratest::reset_globals();
        gratest::write_file("COLOR.UFR", c.bytes);
        GrInit();
        expect_dac(1, c.fg[0], c.fg[1], c.fg[2]);
        expect_dac(0, c.bg[0], c.bg[1], c.bg[2]);
        // The globals hold the masked value too: byte 0x40 leaves GR_ROTV at 0.
        EXPECT_EQ(GR_ROTV, c.fg[0]);
        EXPECT_EQ(GR_BLAU, c.bg[2]);
        GrClose();
    }
}

TEST_F(Start, CloseRestoresStartDirectoryAndTextColours) {
    // Values unlike GRA's own, set before GrInit, so that the check after GrClose can tell a real
    // restore from colours left standing.
    pc::dac_set(0, 1, 2, 3);
    pc::dac_set(1, 4, 5, 6);
    const std::string start = pc::dos_cwd();
    GrInit();
    EXPECT_TRUE(pc::graph_active());
    std::filesystem::create_directory(folder + "/sub");
    ASSERT_EQ(pc::dos_chdir("SUB"), 0);
    // Going to the root means that GrClose can't get back by a relative step; it needs the whole
    // start path.
    ASSERT_EQ(pc::dos_chdir("\\"), 0);
    ASSERT_NE(pc::dos_cwd(), start);
    GrClose();
    EXPECT_FALSE(pc::graph_active());
    EXPECT_EQ(pc::dos_cwd(), start);
    // The host's directory must follow the DOS one. canonical removes symbolic links, so two
    // spellings of the same folder compare equal.
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    EXPECT_EQ(std::filesystem::canonical(here), std::filesystem::canonical(folder));
    expect_dac(0, 1, 2, 3);
    expect_dac(1, 4, 5, 6);
}

TEST_F(Start, CloseRestoresAStartDirectoryDeeperThanDosAllows) {
    std::string tief = folder, dos;
    for (int i = 1; i <= 9; ++i) {
        tief += "/ORDNER0" + std::to_string(i);
        dos += "\\ORDNER0" + std::to_string(i);
    }
    std::filesystem::create_directories(tief);
    // substr(1) drops the leading backslash, which makes the path relative to the working folder
    // instead of the root.
    ASSERT_EQ(pc::dos_chdir(dos.substr(1).c_str()), 0);
    const std::string start = pc::dos_cwd();
    // Makes sure the case is really tested: nine levels of nine characters, backslash included,
    // already come to about 80, above the 67 asked for here.
    ASSERT_GT(start.size(), 64u + 3u);
    GrInit();
    ASSERT_EQ(pc::dos_chdir("\\"), 0);
    GrClose();
    EXPECT_EQ(pc::dos_cwd(), start);
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    EXPECT_EQ(std::filesystem::canonical(here), std::filesystem::canonical(tief));
}

TEST(NoBoot, GrInitBootsTheMachineWithTheScriptAndTheClock) {
    // Under the virtual clock the minute of waiting passes at once; a program that ignored
    // the script would wait for a key until the timeout ends it.
    // A folder of this run's own: a script of that name another user left in the shared
    // temporary folder cannot be replaced.
    std::string ordner = ::testing::TempDir() + "no_boot.XXXXXX";
    // mkdtemp replaces the X characters in the string itself, so ordner holds the real name from
    // here on.
    ASSERT_NE(mkdtemp(ordner.data()), nullptr);
    std::FILE* f = std::fopen((ordner + "/no_boot.txt").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("wait 60000\nkey x\n", f);
    std::fclose(f);
    // The child inherits PC_CLOCK=virtual from the test environment's SetUp, so the clock isn't
    // named here. The cd lets PC_SCRIPT be a bare file name.
    const std::string befehl = "cd '" + ordner + "' && PC_SCRIPT=no_boot.txt PC_SOUND=none PC_MIDI=none timeout 20 '" +
                               std::string(OHNE_BOOT_BIN) + "'";
    std::FILE* p = popen(befehl.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char zeile[16] = "";
    const bool gelesen = std::fgets(zeile, sizeof zeile, p) != nullptr;
    // pclose waits for the child, so the line is read first. The status is that of timeout, which
    // passes on the program's own code but gives a nonzero one when the 20 seconds run out.
    const int status = pclose(p);
    EXPECT_TRUE(gelesen);
    EXPECT_STREQ(zeile, "x\n");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::filesystem::remove_all(ordner);
}

TEST_F(Start, FontsComeFromTheInstalledFolderWhenTheCurrentOneLacksThem) {
    GrInit();
    ASSERT_NE(font8x16, nullptr);
    int set = 0;
    for (int i = 0; i < 4096; ++i) set += font8x16[i] != 0;
    EXPECT_GT(set, 1000);  // a real font, not blank
}

TEST_F(Start, FontWithoutMarkerIsNoFontAndTheInstalledOneServes) {
    gratest::write_file("NORM8X16.FNT", std::string(5000, 'x'));
    GrInit();
    // Opened after GrInit because reset_globals emptied installed_font_dir; by now it must name
    // the folder that served.
    FILE* installed = std::fopen((gra::installed_font_dir + "/NORM8X16.FNT").c_str(), "rb");
    ASSERT_NE(installed, nullptr);
    uint8_t expected[4200];
    EXPECT_TRUE(gra::read_font(installed, expected, sizeof expected, 4096));
    std::fclose(installed);
    EXPECT_EQ(std::memcmp(font8x16, expected, sizeof expected), 0);
}

TEST_F(Start, ShortFontKeepsBlankGlyphsAtItsEnd) {
    // Marker, lead bytes and the first glyph rows only.
    gratest::write_font("NORM8X16.FNT", 16, [](int, int) { return uint8_t(0xFF); }, 40);
    GrInit();
    // Drawing at y = 50 fills rows 51 to 66, so the two checks below touch the glyph's first and
    // last row.
    GrCharxy(100, 50, 1, 1, 0);  // bytes 18..33 of the kept data: all set
    EXPECT_EQ(at(100, 51), 1);
    EXPECT_EQ(at(100, 66), 1);
    // Two lead bytes and 40 glyph bytes fill 0 to 41 of the kept data; glyph 3 starts at 2 + 3 *
    // 16 = 50.
    GrCharxy(200, 50, 3, 1, 0);  // beyond the file: blank
    GrCharxy(300, 50, 255, 1, 0);
    for (int y = 50; y < 70; ++y) {
        EXPECT_EQ(at(200, y), 0);
        EXPECT_EQ(at(300, y), 0);
    }
}

TEST_F(Start, ReaderNeverRunsPastItsBuffer) {
    uint8_t buffer[64];
    FILE* f = std::tmpfile();
    std::fputs("no marker at all", f);
    std::rewind(f);
    EXPECT_FALSE(gra::read_font(f, buffer, sizeof buffer, 4096));
    std::fclose(f);
    f = std::tmpfile();
    // The marker at position 3 leaves 996 bytes to read, far more than the 64 the buffer holds, so
    // the last element must be filled and nothing behind it touched.
    for (int i = 0; i < 1000; ++i) std::fputc(i == 3 ? 0x1A : 0x55, f);
    std::rewind(f);
    EXPECT_TRUE(gra::read_font(f, buffer, sizeof buffer, 4096));  // keeps what fits
    std::fclose(f);
    EXPECT_EQ(buffer[63], 0x55);
}

using StartDeath = Start;

TEST_F(StartDeath, MissingFontEndsWithCode250AndTheMessage) {
    // The working folder has no fonts and this one doesn't exist, so the first font fails in both
    // places. With the threadsafe style the child runs the test from its start, this line
    // included.
    gra::installed_font_dir = folder + "/nowhere";
    EXPECT_EXIT(
        {
            dup2(2, 1);  // the message goes to the text screen; show it here
            GrInit();
        },
        ::testing::ExitedWithCode(250), "\\*\\*\\* Fatal Error \\*\\*\\* File NORM8X16.FNT not found");
}

TEST_F(StartDeath, MissingSmallFontHasTwoBlanksInItsMessage) {
    gra::installed_font_dir = folder + "/nowhere";
    gratest::write_font("NORM8X16.FNT", 16, [](int, int) { return uint8_t(0); });
    // 3072 is 256 glyphs of 12 rows. With two fonts supplied, NORM8X8.FNT is the one left to be
    // missed.
    gratest::write_font("NORM6X12.FNT", 12, [](int, int) { return uint8_t(0); }, 3072);
    EXPECT_EXIT(
        {
            dup2(2, 1);
            GrInit();
        },
        ::testing::ExitedWithCode(250), "\\*\\*\\* Fatal Error \\*\\*\\*  File NORM8X8.FNT not found");
}

class Primitives : public gratest::GraTest {};

TEST_F(Primitives, FettLineIsThreeRowsThick) {
    GrFettLine(10, 10, 20, 10, 5);
    auto v = gratest::pixels_of(5);
    // Columns 10 to 20 times rows 9 to 11 make 33. The count together with the bounds below proves
    // a full block without gaps.
    EXPECT_EQ(v.size(), 33u);
    for (auto [x, y] : v) {
        EXPECT_TRUE(x >= 10 && x <= 20);
        EXPECT_TRUE(y >= 9 && y <= 11);
    }
}

TEST_F(Primitives, ClearFillsWithColourZeroAndKeepsTheArgumentAsDrawingColour) {
    GrRectangle(0, 0, 639, 479, 9);
    // The rectangle on the screen's edge lies outside this viewport, so a clear limited to the
    // viewport would leave it standing.
    pc::setviewport(100, 100, 200, 200, 1);
    GrClear(7);
    EXPECT_EQ(gratest::count_nonzero(), 0);
    EXPECT_EQ(pc::getcolor(), 7);
    // Under the old viewport this point would land at 105, 105.
    GrPlot(5, 5, 3);  // whole screen again
    EXPECT_EQ(at(5, 5), 3);
}

TEST_F(Primitives, ClearAreaClearsBothCornersAndResetsTheViewport) {
    for (int y = 0; y < 60; ++y) GrHLine(0, 60, y, 6);
    pc::setviewport(300, 300, 400, 400, 1);
    GrClearArea(10, 10, 20, 20);
    EXPECT_EQ(at(10, 10), 0);
    EXPECT_EQ(at(20, 20), 0);
    EXPECT_EQ(at(21, 20), 6);
    EXPECT_EQ(at(9, 10), 6);
    GrPlot(1, 1, 2);
    EXPECT_EQ(at(1, 1), 2);
    // With the viewport of 300 to 400 still set, this point would be clipped away.
    GrPlot(639, 479, 2);
    EXPECT_EQ(at(639, 479), 2);
}

TEST_F(Primitives, LinesLeaveTheirColourCurrent) {
    GrLine(0, 0, 5, 5, 12);
    EXPECT_EQ(pc::getcolor(), 12);
    GrCircle(100, 100, 10, 13);
    EXPECT_EQ(pc::getcolor(), 13);
    EXPECT_EQ(at(110, 100), 13);
    GrRectangle(200, 200, 210, 205, 14);
    EXPECT_EQ(pc::getcolor(), 14);
    EXPECT_EQ(GrGet(210, 205), 14);
}

TEST_F(Primitives, PaletteKeepsSixBitsAndRegistersModulo64) {
    // The register comes last. Six bits remain of each value: 69 becomes 5, 70 becomes 6, 127
    // becomes 63, and register 67 becomes 3.
    GrPalette(64 + 5, 70, 127, 64 + 3);
    expect_dac(3, 5, 6, 63);
    uint8_t rgb[3];
    GrGetPalette(64 + 3, rgb);
    EXPECT_EQ(rgb[2], 63);
    GrSetPalette(1, 2, 3, 6);  // register 6 shows in no colour index
    expect_dac(6, 1, 2, 3);
}

TEST_F(Primitives, ImagesRoundTrip) {
    GrRectangle(10, 10, 30, 20, 4);
    unsigned size = GrImageSize(10, 10, 30, 20);
    std::vector<uint8_t> image(size);
    GrGetImage(10, 10, 30, 20, image.data());
    // Clears the original, so the pixels checked below can come only from the stored image. Its
    // far corner, 20 right and 10 down, lands at 120, 210.
    GrClear(0);
    GrPutImage(100, 200, image.data(), 0);
    EXPECT_EQ(at(100, 200), 4);
    EXPECT_EQ(at(120, 210), 4);
    EXPECT_EQ(at(110, 205), 0);
}

TEST_F(Primitives, HerculesFlags) {
    IstHercKarte();
    EXPECT_EQ(Hercules, 1);
    EXPECT_EQ(Herkules, 0);
    EXPECT_EQ(IstHercules(), 1);
    // Any nonzero flag must be answered with exactly 1, not with the flag's own value.
    Hercules = 5;
    EXPECT_EQ(IstHercules(), 1);
    Hercules = 0;
    EXPECT_EQ(IstHercules(), 0);
}

}  // namespace
