// What GRA's widgets and dialogs share and no program needs: filled areas, the mouse
// buttons, the text colour rule of marks, and saved screen pieces.
#pragma once
#include "gra/gra.h"

// Fills the rectangle row by row with colour c (both corners included).
void GrFlaeche(int x1, int y1, int x2, int y2, int c);

// Position and buttons (bit 0 left, bit 1 right) right now, read through the mouse driver.
struct GrMaus {
    int knoepfe;
    uint16_t x, y;
};
GrMaus GrMausLesen();
inline int GrMausKnoepfe() { return GrMausLesen().knoepfe; }

// Colour argument of marks, cursors and selection frames: 0 on a monochrome screen, else 1.
inline int GrMarkFarbe() { return Hercules ? 0 : 1; }

// A rectangle of the screen, both corners included.
struct Stueck {
    int x1, y1, x2, y2;
};

// The four quarter pieces of a FensterPuffer for (x1, y1)-(x2, y2), in slot order.
void GrFensterStuecke(int x1, int y1, int x2, int y2, Stueck stueck[4]);
// Reserves the four pieces and copies the screen into them: 0, or -1 when a block cannot be
// had (nothing is kept then). The pointer is left as it is.
int GrPufferSichern(const Stueck stueck[4], FensterPuffer& puffer);
// Puts the pieces back in the slot order 1, 0, 2, 3 and releases them.
void GrPufferZurueck(const Stueck stueck[4], FensterPuffer& puffer);

// A screen area saved in two halves, (x1, y1)-(x2, m) and (x1, m)-(x2, y2).
struct Haelften {
    void* oben = nullptr;
    void* unten = nullptr;
};
// 0, or -1 when a half cannot be reserved (nothing is kept then).
int GrHaelftenSichern(int x1, int y1, int x2, int m, int y2, Haelften& h);
// Puts back the lower half, then the upper one, and releases both.
void GrHaelftenZurueck(int x1, int y1, int m, Haelften& h);

