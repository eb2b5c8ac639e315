// The on-screen piano keyboard and the marks of its sounding key.
#include "melkonv/play/klaviatur.h"

#include <initializer_list>

#include "gra/gra.h"

namespace {

// Draws 36 white keys, 14 pixels wide, with the black ones over their borders, and paints a mark
// on one key or paints it out again. Both functions round x through links, so a mark fits only
// with the x and y the keyboard was drawn at. Which key is marked is left to the caller to
// remember.
constexpr int WEISS = 5;
constexpr int SCHWARZ = 0;

struct Taste {
    int16_t versatz;  // from the octave's C
    bool schwarz;
};
constexpr Taste TASTEN[12] = {{0, false},  {7, true},  {14, false}, {21, true},
                              {28, false}, {42, false}, {49, true}, {56, false},
                              {63, true},  {70, false}, {77, true}, {84, false}};

// The keyboard's left edge: the next multiple of 8 from x on, plus 1.
int16_t links(int16_t x) {
    while (x % 8 != 0) x++;
    return static_cast<int16_t>(x + 1);
}

}  // namespace

void klaviatur(int16_t x, int16_t y) {
    const int x0 = links(x);
    GrRahmen(x0 - 8, y - 9, x0 + 512, y + 79);
    for (int zeile = y; zeile <= y + 69; zeile++) GrHLine(x0, x0 + 504, zeile, WEISS);
    for (int i = 1; i <= 35; i++) {
        const int spalte = x0 + 14 * i;
        GrLine(spalte, y, spalte, y + 69, SCHWARZ);
        // Borders 3 and 7 of an octave, E to F and B to C, have no black key.
        if (i % 7 != 0 && i % 7 != 3) {
            for (int d : {-1, -2, 1, 2, 3, -3}) GrLine(spalte + d, y, spalte + d, y + 40, SCHWARZ);
        }
    }
}

void klavtaste(int16_t x, int16_t y, int16_t taste, int16_t flag) {
    const int x0 = links(x);
    int rest = taste - 36, oktave = 0;
    while (rest > 11) {
        rest -= 12;
        oktave++;
    }
    const Taste& t = TASTEN[(taste % 12 + 12) % 12];
    const int farbe = t.schwarz ? SCHWARZ : WEISS;
    // Note 61 gives octave 2 and offset 7: x0 + 5 + 196 + 7 = x0 + 208, centred on the border at
    // x0 + 210.
    const int mx = x0 + 5 + 98 * oktave + t.versatz;
    // White keys are marked below the black ones, which end at y + 40, so one colour restores the
    // spot.
    const int my = y + (t.schwarz ? 25 : 50);
    GrLine(mx + 2, my + 2, mx + 2, my + 7, flag ? 0 : farbe);
    GrRectangle(mx, my, mx + 4, my + 9, flag ? 12 : farbe);
    GrRectangle(mx + 1, my + 1, mx + 3, my + 8, flag ? 13 : farbe);
}
