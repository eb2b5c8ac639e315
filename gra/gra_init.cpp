// Start and end of the graphics mode: fonts, colours, start drive and directory.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>

#include "gra/gra.h"
#include "gra/gra_internal.h"
#include "pc/clock.h"
#include "pc/dos/dos.h"
#include "pc/dos/heap.h"
#include "pc/hw/vga.h"
#include "pc/machine.h"

namespace {

struct FontFile {
    const char* name;
    uint8_t** buffer;
    size_t reserved;
    size_t keep;
    const char* missing;  // format of the message, errormsg first
};

#if GRA_EARLY
const FontFile font_files[] = {
    {"NORM8X16.FNT", &font8x16, 4200, 4096, "*** Fatal Error ***  File NORM8X16.FNT not found\n"},
    {"NORM6X12.FNT", &font6x12, 3200, 3072, "*** Fatal Error ***  File NORM6X12.FNT not found\n"},
    {"NORM8X8.FNT", &font8x8, 2200, 2048, "*** Fatal Error ***  File NORM8X8.FNT not found\n"},
};
#else
const FontFile font_files[] = {
    {"NORM8X16.FNT", &font8x16, 4200, 4096, "%s File NORM8X16.FNT not found\n"},
    {"NORM6X12.FNT", &font6x12, 3200, 3072, "%s File NORM6X12.FNT not found\n"},
    {"NORM8X8.FNT", &font8x8, 2200, 2048, "%s  File NORM8X8.FNT not found\n"},
};
#endif

// `format` takes errormsg and, where it has a second %s, `detail`.
[[noreturn]] void fatal(int code, const char* format, const char* detail = "") {
    std::printf(format, errormsg, detail);
    std::fflush(stdout);
    std::exit(code);
}

std::string font_dir() {
    if (gra::installed_font_dir.empty()) {
        char path[PATH_MAX];
        ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
        if (n > 0) {
            std::string exe(path, size_t(n));
            gra::installed_font_dir = exe.substr(0, exe.find_last_of('/'));
        }
    }
    return gra::installed_font_dir;
}

void apply_colours(int r0, int g0, int b0, int r1, int g1, int b1) {
    GrPalette(r0, g0, b0, 0);
    GrPalette(r1, g1, b1, 1);
    GrPalette(36, 36, 36, 3);
    GrPalette(43, 43, 43, 4);
    GrPalette(50, 50, 50, 5);
    GrPalette(2, 2, 2, 6);
}

#if !GRA_EARLY
// COLOR.UFR: six intensities, read as bytes of which the DAC takes six bits; a short file
// leaves the rest as they were.
void read_colour_file() {
    FILE* f = pc::dos_fopen("COLOR.UFR", "rb");
    if (!f) return;
    int* const order[6] = {&GR_ROTV, &GR_ROT, &GR_GELB, &GR_GELBV, &GR_BLAU, &GR_BLAUV};
    uint8_t bytes[6];
    size_t n = std::fread(bytes, 1, sizeof bytes, f);
    std::fclose(f);
    for (size_t i = 0; i < n; ++i) *order[i] = gra::dac_intensity(bytes[i]);
}
#endif

}  // namespace

bool gra::read_font(FILE* file, uint8_t* buffer, size_t reserved, size_t keep) {
    std::memset(buffer, 0, reserved);
    int ch;
    while ((ch = std::fgetc(file)) != EOF && ch != 0x1A) {
    }
    if (ch == EOF) return false;
    size_t got = std::fread(buffer, 1, keep < reserved ? keep : reserved, file);
    (void)got;  // a short file keeps blank glyphs at its end
    return true;
}

FILE* gra::open_installed(const char* name) {
    const std::string dir = font_dir();
    if (dir.empty()) return nullptr;
    if (FILE* f = pc::host_fopen(dir + "/" + name, "rb")) return f;
    // An installed program lies in bin/, its files in share/melodiar beside it, wherever
    // the installation was put.
    return pc::host_fopen(dir + "/../share/melodiar/" + name, "rb");
}

bool gra::load_font(const char* name, uint8_t* buffer, size_t reserved, size_t keep) {
    if (FILE* f = pc::dos_fopen(name, "rb")) {
        bool ok = read_font(f, buffer, reserved, keep);
        std::fclose(f);
        if (ok) return true;
    }
    FILE* f = open_installed(name);
    if (!f) return false;
    bool ok = read_font(f, buffer, reserved, keep);
    std::fclose(f);
    return ok;
}

void GrInit() {
    // A program that has not booted the software PC gets it here, with its settings
    // (PC_SCRIPT, PC_CLOCK, ...) read as pc::boot reads them.
    if (!pc::booted()) pc::boot(program_invocation_short_name);
    for (const FontFile& font : font_files) {
        *font.buffer = static_cast<uint8_t*>(pc::farmalloc(font.reserved));
        if (!*font.buffer) fatal(250, "%s Not enough memory for the fonts\n");
        if (!gra::load_font(font.name, *font.buffer, font.reserved, font.keep)) fatal(250, font.missing);
    }
    // The software PC has no character ROM: the teletype (GrChar, GrText) draws with the
    // large font, as the video BIOS draws with its own 8 x 16 set.
    pc::bios_load_character_set(font8x16 + 2);

    char dir[80] = "\\";
    if (pc::getcurdir(0, dir + 1) != 0) dir[1] = 0;
    std::snprintf(curdir, sizeof curdir, "%s", dir);
    curdisk = pc::getdisk();
    gra::start_directory = pc::dos_cwd();

    pc::dac_get(0, vordergrundfarbe);
    pc::dac_get(1, hintergrundfarbe);

    if (pc::graph_open() < 0) fatal(1, "%s cannot open the graphics screen: %s\n", pc::host_graphics_error().c_str());

#if GRA_EARLY
    apply_colours(11, 2, 21, 58, 61, 16);
#else
    read_colour_file();
    GrInitColors();
#endif

    gx = uint16_t(pc::getmaxx());
    gy = uint16_t(pc::getmaxy());
    neuzeit = altzeit = pc::time_of_day();

    const char* driver = pc::getdrivername();
    std::snprintf(cprt, sizeof cprt, "%s", "The Melodiar team");
    std::snprintf(GrNotiz, sizeof GrNotiz,
                  "GRA graphics library\n(c) %s\nfor the Melodiar folk-song collection\nScreen: %s",
                  cprt, driver);
    Hercules = Herkules = driver[0] == 'H' ? 1 : 0;
}

void GrClose() {
    pc::graph_close();
    pc::setdisk(curdisk);
    pc::dos_chdir(gra::start_directory.c_str());
    for (const FontFile& font : font_files) {
        pc::farfree(*font.buffer);
        *font.buffer = nullptr;
    }
    pc::dac_set(0, vordergrundfarbe[0], vordergrundfarbe[1], vordergrundfarbe[2]);
    pc::dac_set(1, hintergrundfarbe[0], hintergrundfarbe[1], hintergrundfarbe[2]);
}

void GrInitColors() { apply_colours(GR_ROT, GR_GELB, GR_BLAU, GR_ROTV, GR_GELBV, GR_BLAUV); }

void IstHercKarte() {
    Hercules = 1;
    Herkules = 0;
}

int IstHercules() { return Hercules != 0 ? 1 : 0; }
