// The GRA test fixture: a fresh software PC, a working folder, GRA started and ended.
#include "gra_fixture.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "gra/gra_internal.h"
#include "pc/clock.h"
#include "pc/dos/dos.h"
#include "pc/dos/heap.h"
#include "pc/hw/keyboard.h"
#include "pc/hw/mouse.h"
#include "pc/screen.h"
#include "pc/settings.h"
#include "pc/hw/vga.h"
#include "tests/support/files.h"

namespace gratest {

// Opens through the DOS layer, so a bare name lands in its current directory, which SetUp makes
// the working folder. A failed ASSERT leaves just this helper; the calling test runs on.
void write_file(const char* name, const std::string& bytes) {
    FILE* f = pc::dos_fopen(name, "wb");
    ASSERT_NE(f, nullptr) << name;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

void write_font(const char* name, int height, const std::function<uint8_t(int, int)>& row,
                size_t glyph_bytes) {
    std::string bytes = "Test font\r\nsecond header line\r\n";
    bytes += char(0x1A);
    bytes += char(8);
    bytes += char(height);
    // i runs through the glyphs byte by byte: with height 16, byte 40 is row 8 of glyph 2. A small
    // glyph_bytes gives a file that stops early, even within a glyph.
    for (size_t i = 0; i < glyph_bytes; ++i) bytes += char(row(int(i / height), int(i % height)));
    write_file(name, bytes);
}

int at(int x, int y) { return pc::framebuffer()[y * pc::SCREEN_W + x]; }

std::vector<std::pair<int, int>> pixels_of(int c) {
    std::vector<std::pair<int, int>> v;
    for (int y = 0; y < pc::SCREEN_H; ++y)
        for (int x = 0; x < pc::SCREEN_W; ++x)
            if (at(x, y) == c) v.push_back({x, y});
    return v;
}

int count_nonzero() {
    int n = 0;
    for (int i = 0; i < pc::SCREEN_W * pc::SCREEN_H; ++i) n += pc::framebuffer()[i] != 0;
    return n;
}

std::vector<uint8_t> screen_copy() {
    return std::vector<uint8_t>(pc::framebuffer(), pc::framebuffer() + pc::SCREEN_W * pc::SCREEN_H);
}

uint64_t screen_checksum() {
    // Hashes the colours after the palette, so a DAC change that shows on the screen alters the
    // sum even when the indices stay the same.
    std::vector<uint32_t> rgb(pc::SCREEN_W * pc::SCREEN_H);
    pc::render_rgb(rgb.data());
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (uint32_t p : rgb)
        for (int i = 0; i < 4; ++i) h = (h ^ ((p >> (8 * i)) & 0xFF)) * 1099511628211ull;
    return h;
}

void reset_globals() {
    GR_ROT = 11, GR_GELB = 2, GR_BLAU = 21;
    GR_ROTV = 58, GR_GELBV = 61, GR_BLAUV = 16;
    Hercules = Herkules = 0;
    TastaturZeichen = -1;
    gra::installed_font_dir.clear();
    laserdpi = 1;
    DrNpPH = 2, DrNpPV = 2, DrNiB = 24, DrRLiP = 125, DrDpP = 0;
    // Elements not listed are zero, so copying all ten bytes also clears what an earlier test left
    // behind the command.
    const char klein[10] = {27, 51, 1}, zeilen[10] = {27, 51, 24}, graph[10] = {27, 42, 39};
    std::memset(DrInitDruck, 0, sizeof DrInitDruck);
    std::memcpy(DrKleinAbstand, klein, sizeof klein);
    std::memcpy(DrZeilenAbstand, zeilen, sizeof zeilen);
    std::memcpy(DrGraphDruck, graph, sizeof graph);
}

void GraTest::SetUp() {
    pc::load_settings();
    pc::clock_reset();
    pc::video_reset();
    pc::heap_reset(500000);
    pc::mouse_reset();
    pc::key_reset();
    reset_globals();
    // Must be read before the dos_chdir below, since TearDown returns to it.
    start_dos = pc::dos_cwd();
    char name[] = "/tmp/gXXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder = name;
    test_support::remove_when_done(folder);  // a death test's child never reaches TearDown
    // name + 5 skips "/tmp/"; the seven characters left fit a DOS name of eight.
    dos_folder = std::string("C:\\TMP\\") + (name + 5);
    ASSERT_EQ(pc::dos_chdir(dos_folder.c_str()), 0) << dos_folder;
    // Comes last: GrInit looks for its files in the working folder and starts from the globals
    // reset above.
    if (start_gra()) GrInit();
}

void GraTest::TearDown() {
    if (pc::graph_active()) GrClose();
    // Leaves the working folder before it is deleted.
    pc::dos_chdir(start_dos.c_str());
    std::filesystem::remove_all(folder);
}

}  // namespace gratest
