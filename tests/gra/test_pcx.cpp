// The PCX hardcopy: the file's bytes, and the picture a standard decoder reads from it.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "printer_fixture.h"
#include "pc/hw/vga.h"

namespace {

using print_test::Printing;

std::string lies(const std::string& pfad) {
    std::ifstream in(pfad, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int wort(const std::string& s, size_t at) { return uint8_t(s[at]) | uint8_t(s[at + 1]) << 8; }

// What Python's imaging library reads: "WIDTH HEIGHT MODE" and a line of 0/1 a row
// (1 white), or the decoder's complaint.
std::string entschluesselt(const std::string& pfad) {
    const std::string befehl =
        "/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); im.load(); "
        "print(im.size[0], im.size[1], im.mode); "
        "[print(''.join('1' if im.getpixel((x, y)) else '0' for x in range(im.size[0]))) for y in range(im.size[1])]\" " +
        pfad + " 2>&1";
    FILE* p = popen(befehl.c_str(), "r");
    if (!p) return "no python";
    std::string aus;
    char puffer[4096];
    size_t n;
    while ((n = std::fread(puffer, 1, sizeof puffer, p)) > 0) aus.append(puffer, n);
    pclose(p);
    return aus;
}

// The rectangle as the decoder should show it: 8 * d columns, white where the colour is 0.
std::string erwartet(int x1, int y1, int x2, int y2) {
    const int d = (x2 - x1) / 8;
    std::string s = std::to_string(8 * d) + " " + std::to_string(y2 - y1) + " 1\n";
    for (int y = y1; y < y2; ++y) {
        for (int x = x1; x < x1 + 8 * d; ++x) s += pc::getpixel(x, y) == 0 ? '1' : '0';
        s += '\n';
    }
    return s;
}

using Pcx = Printing;

TEST_F(Pcx, TheFullScreenHasThePartsHeaderAndRowsOfRuns) {
    leer();
    GrLine(0, 10, 639, 10, 3);           // a row of 80 equal bytes 0: (255, 0) (209, 0)
    GrTextxy(100, 100, "Pcx-Datei", 1, 0);
    GrCircle(320, 240, 100, 14);
    const auto bild = gratest::screen_copy();
    const std::string soll = erwartet(0, 0, 640, 480);
    machepcxdatei("SCHIRM.PCX", 0, 0, 640, 480);
    const std::string f = lies(folder + "/SCHIRM.PCX");
    ASSERT_GT(f.size(), 128u);
    EXPECT_EQ(f.substr(0, 4), std::string("\x0A\x03\x01\x01"));
    EXPECT_EQ(wort(f, 4), 0);
    EXPECT_EQ(wort(f, 6), 0);
    EXPECT_EQ(wort(f, 8), 639);
    EXPECT_EQ(wort(f, 10), 479);
    EXPECT_EQ(wort(f, 12), 639);
    EXPECT_EQ(wort(f, 14), 479);
    EXPECT_EQ(uint8_t(f[65]), 1);
    EXPECT_EQ(wort(f, 66), 80);
    for (size_t i = 16; i < 128; ++i)
        if (i < 65 || i > 67) {
            EXPECT_EQ(f[i], 0) << "header byte " << i;
        }
    // Row 0 is all white: 80 bytes FF as runs of 63 and 17.
    EXPECT_EQ(f.substr(128, 4), std::string("\xFF\xFF\xD1\xFF"));
    EXPECT_NE(f.find(std::string("\xFF\x00\xD1\x00", 4)), std::string::npos);
    EXPECT_EQ(entschluesselt(folder + "/SCHIRM.PCX"), soll);
    // The progress marks: a short line of colour y mod 16 at the left of every row above.
    for (int y = 1; y < 480; ++y)
        for (int x = 0; x <= 5; ++x) ASSERT_EQ(gratest::at(x, y - 1), y % 16) << x << "," << y - 1;
    EXPECT_EQ(gratest::at(6, 200), bild[200 * pc::SCREEN_W + 6]);
}

TEST_F(Pcx, ASmallerRectangleHasTheWindowItHolds) {
    leer();
    GrRectangle(50, 60, 70, 75, 5);
    pc::putpixel(66, 61, 2);  // in the columns beyond 8 * d: not written
    // A byte 26 (00011010, a bit for each white pixel) stays 26: only the laser stream
    // sends it as 18.
    for (int x : {48, 49, 50, 53, 55}) pc::putpixel(x, 76, 1);
    const std::string soll = erwartet(48, 58, 69, 77);
    machepcxdatei("klein.pcx", 48, 58, 69, 77);
    const std::string f = lies(folder + "/klein.pcx");
    EXPECT_EQ(wort(f, 8), 15);   // 16 columns
    EXPECT_EQ(wort(f, 10), 18);  // 19 rows
    EXPECT_EQ(wort(f, 66), 2);
    EXPECT_NE(f.find(std::string("\xC1\x1A")), std::string::npos);
    EXPECT_EQ(entschluesselt(folder + "/klein.pcx"), soll);
}

TEST_F(Pcx, AFileThatCannotBeWrittenIsSilentlySkippedAndKeepsTheOldOne) {
    leer();
    // A folder where the file would go: no file can be made of that name, and not even
    // the progress marks show.
    ASSERT_EQ(mkdir((folder + "/ORDNER.PCX").c_str(), 0755), 0);
    machepcxdatei("ORDNER.PCX", 0, 0, 64, 8);
    struct stat st;
    ASSERT_EQ(stat((folder + "/ORDNER.PCX").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(gratest::screen_copy(), vorher);
    // An existing file is replaced only by a complete new one, and then the marks show.
    gratest::write_file("ALT.PCX", "old");
    leer();
    machepcxdatei("ALT.PCX", 0, 0, 64, 8);
    EXPECT_EQ(lies(folder + "/ALT.PCX").size(), 128u + 8 * 2);
    for (int y = 1; y < 8; ++y) EXPECT_EQ(gratest::at(5, y - 1), y % 16) << y - 1;
}

}  // namespace
