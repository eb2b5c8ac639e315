// The screen saver's four effects (Mandelbrot set, turning cube, lines, sliding squares)
// and the random numbers they and the idle stage draw from.
#include <cmath>
#include <cstdint>
#include <vector>

#include "gra/gra.h"
#include "gra/gra_dialog.h"
#include "gra/schoner_effekte.h"
#include "pc/clock.h"
#include "pc/hw/keyboard.h"
#include "pc/hw/vga.h"

namespace {

// Holds the four effects, each of which draws until Unterbrochen sees a waiting key or a moved
// mouse and then returns 2; mandelbrot can also finish its picture and return 0. The key is only
// detected, not read, so it is still there for the caller. All random numbers come from this one
// state, which SchonerSaat sets and SchonerZufall advances.
uint32_t zufall = 1;

// An effect ends when a key is waiting or the pointer left the place where it started.
bool Unterbrochen(GrMaus start) {
    if (pc::kbhit()) return true;
    const GrMaus jetzt = GrMausLesen();
    return jetzt.x != start.x || jetzt.y != start.y;
}

// Scales to 0..bereich - 1: for 15 the largest draw, 32767, gives 14. Multiplying before dividing
// keeps the fraction from being lost.
int Zufall(int bereich) { return static_cast<int>(static_cast<long>(SchonerZufall()) * bereich / 32768); }

}  // namespace

void SchonerSaat(unsigned long saat) { zufall = static_cast<uint32_t>(saat); }

// The state wraps at 32 bits. Bits 16 to 30 are used because the low bits of such a generator
// repeat quickly; from state 1 the first result is 16838.
int SchonerZufall() {
    zufall = zufall * 1103515245u + 12345u;
    return static_cast<int>((zufall >> 16) & 0x7FFF);
}

// Only the upper half is computed, from the middle row outwards; the picture is symmetrical, so
// row b also gives row hoehe - b. With gx 640 column 0 stands for -400 / 180, about -2.22, and
// column 400 for 0.
int mandelbrot() {
    const int breite = gx, hoehe = gy;
    const GrMaus start = GrMausLesen();
    for (int b = hoehe / 2; b >= 1; --b) {
        for (int a = 0; a <= breite - 1; ++a) {
            Complex x{0.265, 0.01};
            const Complex y{((a - 80) - breite / 2) / 180.0, (b - hoehe / 2) / 180.0};
            int c = 0;
            // Only the imaginary part decides the end: it nearly vanishes, reaches 5, or 17 steps
            // are done.
            while (c < 17 && 0.000001 < std::fabs(x.Im) && std::fabs(x.Im) < 5) {
                mul(x, x, &x);
                add(x, y, &x);
                ++c;
            }
            if (Unterbrochen(start)) return 2;
            // The card keeps four bits of a colour.
            GrPlot(a, b, c & 15);
            GrPlot(a, hoehe - b, c & 15);
        }
    }
    return 0;
}

int drehe() {
    // The bits 4, 2 and 1 of a corner's number choose the sign of x, y and z, so an edge joins two
    // numbers that differ in one bit, such as 2 and 6.
    constexpr int KANTEN[12][2] = {{0, 1}, {0, 2}, {0, 4}, {1, 3}, {1, 5}, {2, 3},
                                   {2, 6}, {3, 7}, {4, 5}, {4, 6}, {5, 7}, {6, 7}};
    // Sine and cosine of one degree, combined with an exchange of the axes: x goes to y, y to z
    // and z to x.
    constexpr float T[3][3] = {{0.0f, 0.9998477f, -0.01745241f},
                               {0.0f, 0.01745241f, 0.9998477f},
                               {1.0f, 0.0f, 0.0f}};
    constexpr double PULS = 1.001;
    float ecke[8][3];
    for (int k = 0; k < 8; ++k) {
        ecke[k][0] = k & 4 ? 50.0f : -50.0f;
        ecke[k][1] = k & 2 ? 50.0f : -50.0f;
        ecke[k][2] = k & 1 ? 50.0f : -50.0f;
    }
    const int cx = gx / 2, cy = gy / 2;
    const GrMaus start = GrMausLesen();
    int zaehler = 0;
    auto kanten = [&](const float (&v)[8][3], int farbe) {
        for (const auto& k : KANTEN)
            GrLine(static_cast<int>(cx + v[k[0]][0]), static_cast<int>(cy + v[k[0]][1]),
                   static_cast<int>(cx + v[k[1]][0]), static_cast<int>(cy + v[k[1]][1]), farbe);
    };
    for (;;) {
        kanten(ecke, 13);
        float neu[8][3];
        for (int k = 0; k < 8; ++k)
            for (int j = 0; j < 3; ++j)
                neu[k][j] = ecke[k][0] * T[0][j] + ecke[k][1] * T[1][j] + ecke[k][2] * T[2][j];
        pc::delay(12);
        // Erased before the interruption test, so no cube is left behind on return.
        kanten(ecke, 0);
        pc::setcolor(1);
        if (Unterbrochen(start)) return 2;
        ++zaehler;
        for (int j = 0; j < 3; ++j) {
            for (int k = 0; k < 8; ++k) {
                // The cube grows for 350 steps, to about 1.42 times its size, and then shrinks by
                // the same factor for 350 more.
                neu[k][j] = static_cast<float>(zaehler <= 350 ? neu[k][j] * PULS : neu[k][j] / PULS);
                if (zaehler > 700) zaehler = 0;
            }
        }
        for (int k = 0; k < 8; ++k)
            for (int j = 0; j < 3; ++j) ecke[k][j] = neu[k][j];
    }
}

int linienschoner() {
    SchonerSaat(static_cast<unsigned long>(pc::time_of_day()));
    int abstand = 0, linien = 0;
    const GrMaus start = GrMausLesen();
    while (!Unterbrochen(start)) {
        const int farbe = 1 + Zufall(15);
        // The margin abstand shrinks the field from all sides: with gx 640 and margin 200, x runs
        // from 200 to 439. At that margin gy has to be above 400 for the range to stay positive.
        const int x1 = abstand + Zufall(gx - 2 * abstand), y1 = abstand + Zufall(gy - 2 * abstand);
        const int x2 = abstand + Zufall(gx - 2 * abstand), y2 = abstand + Zufall(gy - 2 * abstand);
        GrLine(x1, y1, x2, y2, farbe);
        if (++linien % 1200 == 0) {
            GrClearArea(0, 0, gx, gy);
            abstand += 5;
            if (abstand > 200) abstand = 0;
        }
    }
    pc::setcolor(1);
    return 2;
}

int schiebeschoner() {
    const GrMaus start = GrMausLesen();
    std::vector<uint8_t> erstes(GrImageSize(0, 0, 20, 20)), zweites(erstes.size());
    while (!Unterbrochen(start)) {
        // The start is at most gx - 20, so the far edge, 20 further on, reaches gx at most.
        const int ax = Zufall(gx - 19), ay = Zufall(gy - 19);
        const int bx = Zufall(gx - 19), by = Zufall(gy - 19);
        // Both squares are read before either is written, otherwise the first write could destroy
        // what the second needs.
        GrGetImage(ax, ay, ax + 20, ay + 20, erstes.data());
        GrGetImage(bx, by, bx + 20, by + 20, zweites.data());
        GrPutImage(bx, by, erstes.data(), 0);
        GrPutImage(ax, ay, zweites.data(), 0);
    }
    pc::setcolor(1);
    return 2;
}
