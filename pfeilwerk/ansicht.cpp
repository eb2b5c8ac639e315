// What the editor shows: the screen, the grid marks, the preview and the hot spot marks.
#include "gra/gra.h"
#include "pc/dos/heap.h"
#include "pfeilwerk/pfeilwerk.h"

namespace {

// Where the hot spot marks of (hsx, hsy) were drawn beyond the grid's rows and columns,
// with the screen they covered, so that they can be taken away again.
struct Strich {
    Feld feld;
    void* unter;
};
struct Ueberstand {
    Strich strich[4];
    int anzahl = 0;
};
Ueberstand ueberstand;

// The four marks of a hot spot: the row's left and right, the column's top and bottom.
void marken(int x, int y, Feld m[4]) {
    const int zeile = 105 + ZELLE * y, spalte = 105 + ZELLE * x;
    m[0] = {80, zeile, 95, zeile};
    m[1] = {265, zeile, 280, zeile};
    m[2] = {spalte, 80, spalte, 95};
    m[3] = {spalte, 265, spalte, 280};
}

bool auf_dem_schirm(const Feld& f) { return f.x2 <= X && f.y2 <= Y; }

void ueberstand_weg() {
    for (int i = ueberstand.anzahl - 1; i >= 0; --i) {
        Strich& s = ueberstand.strich[i];
        GrPutImage(s.feld.x1, s.feld.y1, s.unter, 0);
        pc::farfree(s.unter);
    }
    ueberstand.anzahl = 0;
}

// A mark beyond the grid's rows and columns keeps what it covers; without memory for it
// the mark is not drawn.
bool ueberstand_merken(const Feld& f) {
    void* unter = pc::farmalloc(GrImageSize(f.x1, f.y1, f.x2, f.y2));
    if (!unter) return false;
    GrGetImage(f.x1, f.y1, f.x2, f.y2, unter);
    ueberstand.strich[ueberstand.anzahl++] = {f, unter};
    return true;
}

void raster() {
    for (int k = 0; k <= 16; ++k) {
        GrLine(RASTER, RASTER + ZELLE * k, RASTER + 16 * ZELLE, RASTER + ZELLE * k, 1);
        GrLine(RASTER + ZELLE * k, RASTER, RASTER + ZELLE * k, RASTER + 16 * ZELLE, 1);
    }
}

void vorschaufeld() {
    for (int y = 50; y <= 68; ++y) GrHLine(100, 119, y, 4);
}

}  // namespace

void bildschirm(const char* maskenlabel) {
    GrMouseOff();
    GrClear(0);
    for (int a = 0; a < 16; ++a)
        for (int y = Y - 80; y <= Y - 15; ++y) GrHLine(20 * a + 20, 20 * a + 39, y, a);
    GrRahmen(0, 0, X, Y);
    raster();
    vorschaufeld();
    const struct {
        const Feld& feld;
        const char* text;
    } knoepfe[] = {{ZURUECK, T_ZURUECK}, {INITCUR, T_INITCUR}, {RESET, T_RESET},
                   {MALENEU, T_MALENEU}, {SPEICHER, T_SPEICHER}, {LADE, T_LADE},
                   {HOTSPX, T_HOTSPX},  {HOTSPY, T_HOTSPY},   {LOESCHE, T_LOESCHE},
                   {MASKE, maskenlabel}};
    for (const auto& k : knoepfe) GrSchalter(k.feld.x1, k.feld.y1, k.feld.x2, k.feld.y2, k.text, 1);
    GrRahmen(TESTFELD.x1, TESTFELD.y1, TESTFELD.x2, TESTFELD.y2);
    zeigehs();
    GrMouseOn();
}

void formmarke(int c, int r) {
    const int x = RASTER + ZELLE * c, y = RASTER + ZELLE * r;
    GrRectangle(x + 2, y + 2, x + 8, y + 8, bit(FORMMASKE + r, c) ? 2 : 0);
}

void zeigermarke(int c, int r) {
    const int x = RASTER + ZELLE * c, y = RASTER + ZELLE * r;
    GrRectangle(x + 3, y + 3, x + 7, y + 7, 0);
    GrRectangle(x + 4, y + 4, x + 6, y + 6, bit(ZEIGERMASKE + r, c) ? 2 : 0);
}

void malecursor() {
    GrMouseOff();
    vorschaufeld();
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) {
            formmarke(c, r);
            if (bit(FORMMASKE + r, c)) GrPlot(VORSCHAU_X + c, VORSCHAU_Y + r, 0);
        }
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) {
            if (bit(ZEIGERMASKE + r, c)) GrPlot(VORSCHAU_X + c, VORSCHAU_Y + r, 2);
            zeigermarke(c, r);
        }
    GrMouseOn();
}

void zeigehs() {
    GrMouseOff();
    ueberstand_weg();
    Feld m[4];
    for (int k = 0; k < 16; ++k) {
        marken(k, k, m);
        for (const Feld& f : m) GrLine(f.x1, f.y1, f.x2, f.y2, 0);
    }
    marken(hsx, hsy, m);
    for (int i = 0; i < 4; ++i) {
        const bool im_raster = (i < 2 ? hsy : hsx) <= 15;
        if (!auf_dem_schirm(m[i]) || (!im_raster && !ueberstand_merken(m[i]))) continue;
        GrLine(m[i].x1, m[i].y1, m[i].x2, m[i].y2, 1);
    }
    GrMouseOn();
}
