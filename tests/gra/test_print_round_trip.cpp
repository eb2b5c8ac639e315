// Round trips through the virtual printer: a screen printed by laser and by needles comes
// back as pages whose dots are the screen's non-zero pixels at the printer's scale.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>

#include "printer_fixture.h"
#include "pc/dos/prn.h"
#include "pc/hw/vga.h"
#include "tests/support/image.h"

namespace {

using print_test::Printing;

struct Seite {
    int width = 0, height = 0;
    std::vector<uint8_t> grau;  // 0 black, 255 white
    bool punkt(int x, int y) const { return grau[size_t(y) * width + x] < 128; }
};

Seite png_seite(const std::string& pfad) {
    const test_support::Image bild = test_support::read_png(pfad);
    Seite s;
    if (!bild.ok) return s;
    s.width = bild.width, s.height = bild.height;
    for (uint32_t p : bild.rgb) s.grau.push_back(static_cast<uint8_t>(p & 0xFF));  // grey: R = G = B
    return s;
}

// Page `seite` of the PDF as Ghostscript renders it at 300 dpi, read from its PBM output.
Seite pdf_seite(const std::string& pdf, int seite) {
    const std::string pbm = pdf + ".pbm", nummer = std::to_string(seite);
    const std::string befehl = "gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pbmraw -r300 -dFirstPage=" + nummer +
                               " -dLastPage=" + nummer + " -sOutputFile=" + pbm + " " + pdf + " >/dev/null 2>&1";
    if (std::system(befehl.c_str()) != 0) return {};
    FILE* f = std::fopen(pbm.c_str(), "rb");
    if (!f) return {};
    Seite s;
    // "P4", Ghostscript's comment line, then width and height.
    char kopf[256] = "#";
    while ((kopf[0] == '#' || kopf[0] == 'P') && std::fgets(kopf, sizeof kopf, f)) {
    }
    if (std::sscanf(kopf, "%d %d", &s.width, &s.height) != 2) s.width = s.height = 0;
    const int zeile = (s.width + 7) / 8;
    std::vector<uint8_t> bits(size_t(zeile) * s.height);
    if (std::fread(bits.data(), 1, bits.size(), f) != bits.size()) s.width = s.height = 0;
    std::fclose(f);
    std::remove(pbm.c_str());
    s.grau.resize(size_t(s.width) * s.height);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            s.grau[size_t(y) * s.width + x] = bits[size_t(y) * zeile + x / 8] & (0x80 >> (x % 8)) ? 0 : 255;
    return s;
}

int pdf_seiten(const std::string& pdf) {
    std::ifstream in(pdf, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    int n = 0;
    for (size_t at = text.find("/Type /Page"); at != std::string::npos; at = text.find("/Type /Page", at + 1))
        n += text.compare(at, 12, "/Type /Pages") != 0;
    return n;
}

// Text, lines and a circle in several colours on the background.
void bild_malen() {
    GrClear(0);
    GrTextxy(40, 30, "Volkslieder \x84\x94\x81", 1, 0);
    GrText8x8xy(40, 60, "Zeile in 8 x 8", 9, 0);
    GrLine(0, 0, 639, 479, 3);
    GrLine(0, 479, 639, 0, 14);
    GrRectangle(10, 100, 630, 470, 5);
    GrCircle(320, 300, 120, 2);
}

// Every dot of the page against the screen pixel it stands for (the offset and scale of
// the printer), nothing printed elsewhere; the number of wrong dots.
int falsche_punkte(const Seite& s, const std::vector<uint8_t>& schirm, int links, int mass) {
    int falsch = 0;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const int sx = (x - links) / mass, sy = y / mass;
            const bool innen = x >= links && sx < pc::SCREEN_W && sy < pc::SCREEN_H;
            const bool soll = innen && schirm[size_t(sy) * pc::SCREEN_W + sx] != 0;
            falsch += s.punkt(x, y) != soll;
        }
    return falsch;
}

using RoundTrip = Printing;

TEST_F(RoundTrip, LaserPagesAtThreeHundredDpiShowTheScreenThreeTimesLarger) {
    drucker("png:" + folder + "/seiten");
    bild_malen();
    const auto schirm = gratest::screen_copy();
    setzelaserdpi(1);
    ASSERT_EQ(laserdrucke(0, 0, 640, 480), 0);
    laserseiteraus();
    pc::prn_close();
    const Seite s = png_seite(folder + "/seiten/page-001.png");
    ASSERT_EQ(s.width, 2480);  // A4 at 300 dpi
    ASSERT_EQ(s.height, 3508);
    // 100 dpi: every pixel 3 x 3 dots, after the 10 zero bytes (80 pixels) of every row.
    EXPECT_EQ(falsche_punkte(s, schirm, 240, 3), 0);
    EXPECT_FALSE(std::filesystem::exists(folder + "/seiten/page-002.png"));
}

TEST_F(RoundTrip, NeedlePagesAtThreeHundredSixtyDpiShowTheScreenFourTimesLarger) {
    drucker("png:" + folder + "/seiten");
    bild_malen();
    const auto schirm = gratest::screen_copy();
    ASSERT_EQ(nadeldruck(0, 0, 640, 480), 0);
    // No form feed: the page is there as it stands when the printout ends, and it comes out
    // the same when the printer is ended.
    const Seite so_weit = png_seite(folder + "/seiten/page-001.png");
    pc::prn_close();
    const Seite s = png_seite(folder + "/seiten/page-001.png");
    EXPECT_EQ(so_weit.grau, s.grau);
    EXPECT_FALSE(std::filesystem::exists(folder + "/seiten/page-002.png"));
    ASSERT_EQ(s.width, 2976);  // A4 at 360 dpi
    ASSERT_EQ(s.height, 4209);
    // 180 dpi, 2 x 2 dots a pixel: 4 x 4 at 360 dpi, after 125 blank columns.
    EXPECT_EQ(falsche_punkte(s, schirm, 250, 4), 0);
}

TEST_F(RoundTrip, ThePdfHoldsEveryPageAsItWasPrinted) {
    drucker("pdf:" + folder + "/druck.pdf");
    bild_malen();
    const auto schirm = gratest::screen_copy();
    ASSERT_EQ(laserdrucke(0, 0, 640, 480), 0);
    laserseiteraus();
    // The file is there, whole, as soon as the page is out; the second page follows.
    EXPECT_TRUE(std::filesystem::exists(folder + "/druck.pdf"));
    setzelaserdpi(3);
    ASSERT_EQ(laserdrucke(0, 0, 640, 480), 0);
    laserseiteraus();
    pc::prn_close();
    EXPECT_EQ(pdf_seiten(folder + "/druck.pdf"), 2);
    const Seite eins = pdf_seite(folder + "/druck.pdf", 1);
    ASSERT_EQ(eins.width, 2480);
    ASSERT_EQ(eins.height, 3508);
    EXPECT_EQ(falsche_punkte(eins, schirm, 240, 3), 0);
    // At 300 dpi one dot a pixel, after 30 zero bytes (240 pixels).
    const Seite zwei = pdf_seite(folder + "/druck.pdf", 2);
    ASSERT_EQ(zwei.width, 2480);
    EXPECT_EQ(falsche_punkte(zwei, schirm, 240, 1), 0);
}

}  // namespace
