// Replacing the three bitmap fonts while the graphics mode is on.
#include <cstdio>
#include <cstring>

#include "gra/gra.h"
#include "gra/gra_internal.h"

namespace {

// Looks where GrInit looks (the current directory, then the installed fonts), into a
// scratch copy first, so that a file that is not a font leaves the font as it was, like
// a missing one.
bool FontLesen(const char* name, uint8_t* ziel, size_t bytes) {
    uint8_t tabelle[4096];
    if (!gra::load_font(name, tabelle, bytes, bytes)) return false;
    std::memcpy(ziel, tabelle, bytes);
    return true;
}

int Laden(const char* prefix, const char* zeile) {
    FensterPuffer fenster;
    if (GrRahmenFensterAuf(20, 20, 320, 50, fenster) != 0) return 0;
    GrTextxy(30, 30, zeile, 0, 0);
    struct Font {
        const char* suffix;
        uint8_t* daten;
        size_t bytes;
    };
    const Font fonts[3] = {{"8X16.FNT", font8x16, 4096}, {"6X12.FNT", font6x12, 3072}, {"8X8.FNT", font8x8, 2048}};
    int ergebnis = 0;
    for (const Font& font : fonts) {
        char name[16];
        std::snprintf(name, sizeof name, "%.6s%s", prefix, font.suffix);
        if (!FontLesen(name, font.daten, font.bytes)) ergebnis = -1;
    }
    GrRahmenFensterZu(20, 20, 320, 50, fenster);
    return ergebnis;
}

}  // namespace

int GrLoadFont(const char* prefix) {
    char zeile[40];
    std::snprintf(zeile, sizeof zeile, "Loading Font %.6s*.FNT...", prefix);
    return Laden(prefix, zeile);
}

int GrReLoadFont() { return Laden("NORM", "Reloading Font NORM*.FNT..."); }
