// Screen hardcopy as a black-and-white PCX file: colour 0 white, every other colour black.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "gra/gra.h"
#include "gra/gra_internal.h"
#include "pc/dos/dos.h"
#include "pc/dos/whole_file.h"

namespace {

void Wort(uint8_t* an, int wert) {
    an[0] = static_cast<uint8_t>(wert & 0xFF);
    an[1] = static_cast<uint8_t>((wert >> 8) & 0xFF);
}

// The d bytes of row y from x1 on in PCX run-length pairs (192 + run of at most 63, byte);
// a bit is set where the pixel's colour is 0.
void Zeile(int x1, int y, int d, std::vector<uint8_t>& aus) {
    std::vector<uint8_t> zeile(static_cast<size_t>(d));
    for (int i = 0; i < d; ++i) zeile[i] = gra::Achtel(x1 + 8 * i, y, true);
    for (size_t i = 0; i < zeile.size();) {
        size_t lauf = 1;
        while (i + lauf < zeile.size() && lauf < 63 && zeile[i + lauf] == zeile[i]) ++lauf;
        aus.push_back(static_cast<uint8_t>(192 + lauf));
        aus.push_back(zeile[i]);
        i += lauf;
    }
}

}  // namespace

void machepcxdatei(const char* dn, int x1, int y1, int x2, int y2) {
    const int d = x2 > x1 ? (x2 - x1) / 8 : 0;
    const int zeilen = y2 > y1 ? y2 - y1 : 0;
    uint8_t kopf[128] = {10, 3, 1, 1};
    // The window is what the file holds: for the full screen 0, 0, 639, 479.
    Wort(kopf + 8, d > 0 ? 8 * d - 1 : 0);
    Wort(kopf + 10, zeilen > 0 ? zeilen - 1 : 0);
    Wort(kopf + 12, 639);
    Wort(kopf + 14, 479);
    kopf[65] = 1;
    Wort(kopf + 66, d);

    // The rows are read before the file is made. The progress marks, each on a row already
    // read, follow once the file is there: a file that cannot be made leaves the screen as
    // it was, as when creating it fails at once.
    std::vector<std::vector<uint8_t>> daten(static_cast<size_t>(zeilen));
    for (int i = 0; i < zeilen; ++i) Zeile(x1, y1 + i, d, daten[i]);
    const bool geschrieben = pc::write_whole_file(pc::host_path(dn), [&](FILE* f) {
        if (std::fwrite(kopf, 1, sizeof kopf, f) != sizeof kopf) return false;
        for (const std::vector<uint8_t>& zeile : daten)
            if (std::fwrite(zeile.data(), 1, zeile.size(), f) != zeile.size()) return false;
        return true;
    });
    if (!geschrieben) return;
    for (int y = y1; y < y1 + zeilen; ++y)
        if (y > 0) GrLine(x1, y - 1, x1 + 5, y - 1, y % 16);
}
