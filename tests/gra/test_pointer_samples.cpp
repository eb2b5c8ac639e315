// The sample pointers that pfeilwerk drew (data/*.CUR, from the pictures in tools/pointers/)
// read by GrLoadMouseCursor and shown as the live pointer: on the screen they look as
// their pictures.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gra_fixture.h"
#include "pc/screen.h"
#include "pc/hw/mouse.h"
#include "pc/hw/vga.h"

namespace {

namespace fs = std::filesystem;

std::string file_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Image {
    std::vector<std::string> zeilen;  // 16 rows: . X o ~
    int hx = 0, hy = 0;
};

// A line starting with "hotspot " sets hx and hy, so "hotspot 3 5" gives 3 and 5. Any other line
// counts as a picture row, even a blank one, which the caller's check for 16 rows then catches.
Image bild(const fs::path& p) {
    Image b;
    std::istringstream in(file_text(p));
    for (std::string z; std::getline(in, z);) {
        if (z.rfind("hotspot ", 0) == 0)
            std::istringstream(z.substr(8)) >> b.hx >> b.hy;
        else
            b.zeilen.push_back(z);
    }
    return b;
}

class SamplePointers : public gratest::GraTest {
protected:
    void SetUp() override {
        GraTest::SetUp();
        GrInitMouse();
    }
};

TEST_F(SamplePointers, LookAsTheirPictures) {
    const fs::path quelle(MELODIAR_SOURCE_DIR);
    int gesehen = 0;
    for (const auto& e : fs::directory_iterator(quelle / "tools" / "pointers")) {
        const std::string name = e.path().stem().string() + ".CUR";
        SCOPED_TRACE(name);
        const Image b = bild(e.path());
        ASSERT_EQ(b.zeilen.size(), 16u);
        gratest::write_file(name.c_str(), file_text(quelle / "data" / name));
        CursorShape form{};
        GrLoadMouseCursor(form, name.c_str());
        // The hotspot follows the 32 mask entries, x before y.
        EXPECT_EQ(form[32], b.hx);
        EXPECT_EQ(form[33], b.hy);

        // Colour 5 under the pointer; colour 10 is 5 inverted.
        for (int y = 80; y < 140; ++y) GrHLine(80, 140, y, 5);
        // One sample pixel for each way a pointer dot can look, away from the pointer and drawn
        // before the screen is read. Comparing with them needs no RGB values here.
        const int probe[] = {0, 15, 5, 10};
        for (int i = 0; i < 4; ++i) pc::putpixel(600 + i, 300, probe[i]);
        GrMouseCursor(form);
        pc::mouse_host_position(100, 100);
        const auto rgb = pc::screen_rgb();
        auto farbe = [&](int i) { return rgb[300 * pc::SCREEN_W + 600 + i]; };
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c) {
                const char z = b.zeilen[r][c];
                // The index follows the order of probe: X is colour 0, o is 15, a dot leaves the 5
                // beneath, and the rest inverts it, 5 ^ 15 = 10.
                const int i = z == 'X' ? 0 : z == 'o' ? 1 : z == '.' ? 2 : 3;
                // The hotspot lies at (100, 100), so with hotspot (3, 5) the picture's top left
                // dot is at (97, 95).
                EXPECT_EQ(rgb[(100 - b.hy + r) * pc::SCREEN_W + 100 - b.hx + c], farbe(i))
                    << "row " << r << " column " << c;
            }
        ++gesehen;
    }
    // Without this count an empty picture folder would pass unchecked.
    EXPECT_EQ(gesehen, 4);
}

}  // namespace
