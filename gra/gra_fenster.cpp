// Framed windows over a saved background, the message box, the decision box and the
// memory message; the saved screen pieces they are built on.
#include <cstring>
#include <initializer_list>

#include "gra/gra.h"
#include "gra/gra_dialog.h"
#include "pc/dos/heap.h"

// Saves the screen under a window, draws a frame over it and puts the saved pixels back on
// closing; the message box and the decision box are built on that. A FensterPuffer keeps four
// overlapping pieces between opening and closing, a Haelften two stacked halves. GrRahmenFensterZu
// works the pieces out anew from its arguments, so it needs the same coordinates and buffer as the
// successful GrRahmenFensterAuf before it. Both boxes wait in a loop for a button; the message box
// also ends when TastaturZeichen leaves -1.
void GrFensterStuecke(int x1, int y1, int x2, int y2, Stueck stueck[4]) {
    const int mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
    // Upper left, lower right, lower left, upper right. Neighbours share two pixel columns or
    // rows, and the outer right and bottom edges lie one pixel past the window: 20,20,320,50 gives
    // mx 170 and my 35, so piece 0 is 20,20..171,36 and piece 1 is 170,35..321,51.
    stueck[0] = {x1, y1, mx + 1, my + 1};
    stueck[1] = {mx, my, x2 + 1, y2 + 1};
    stueck[2] = {x1, my, mx + 1, y2 + 1};
    stueck[3] = {mx, y1, x2 + 1, my + 1};
}

int GrPufferSichern(const Stueck stueck[4], FensterPuffer& puffer) {
    for (int i = 0; i < 4; ++i) {
        const Stueck& s = stueck[i];
        puffer.teil[i] = pc::farmalloc(GrImageSize(s.x1, s.y1, s.x2, s.y2));
        if (!puffer.teil[i]) {
            // Gives back the blocks of the earlier rounds and nulls their entries, so a failed
            // call keeps nothing. Pixels are read only once all four blocks exist.
            for (int k = 0; k <= i; ++k) {
                pc::farfree(puffer.teil[k]);
                puffer.teil[k] = nullptr;
            }
            return -1;
        }
    }
    for (int i = 0; i < 4; ++i) GrGetImage(stueck[i].x1, stueck[i].y1, stueck[i].x2, stueck[i].y2, puffer.teil[i]);
    return 0;
}

void GrPufferZurueck(const Stueck stueck[4], FensterPuffer& puffer) {
    for (const int i : {1, 0, 2, 3}) GrPutImage(stueck[i].x1, stueck[i].y1, puffer.teil[i], 0);
    for (void*& teil : puffer.teil) {
        pc::farfree(teil);
        teil = nullptr;
    }
}

int GrHaelftenSichern(int x1, int y1, int x2, int m, int y2, Haelften& h) {
    h.oben = pc::farmalloc(GrImageSize(x1, y1, x2, m));
    h.unten = pc::farmalloc(GrImageSize(x1, m, x2, y2));
    // Both halves are kept or neither; after a failure h is empty again.
    if (!h.oben || !h.unten) {
        pc::farfree(h.oben);
        pc::farfree(h.unten);
        h = Haelften{};
        return -1;
    }
    GrGetImage(x1, y1, x2, m, h.oben);
    GrGetImage(x1, m, x2, y2, h.unten);
    return 0;
}

void GrHaelftenZurueck(int x1, int y1, int m, Haelften& h) {
    GrPutImage(x1, m, h.unten, 0);
    GrPutImage(x1, y1, h.oben, 0);
    pc::farfree(h.unten);
    pc::farfree(h.oben);
    h = Haelften{};
}

int GrRahmenFensterAuf(int x1, int y1, int x2, int y2, FensterPuffer& puffer) {
    TastaturZeichen = -1;
    Stueck stueck[4];
    GrFensterStuecke(x1, y1, x2, y2, stueck);
    if (GrPufferSichern(stueck, puffer) != 0) {
        GrMemoryKrise();
        return -1;
    }
    GrMouseOff();
    GrClearArea(x1, y1, x2, y2);
    GrFlaeche(x1 + 5, y1 + 5, x2 - 5, y2 - 6, 4);
    GrRahmen(x1, y1, x2, y2);
    GrMouseOn();
    return 0;
}

int GrRahmenFensterZu(int x1, int y1, int x2, int y2, FensterPuffer& puffer) {
    Stueck stueck[4];
    GrFensterStuecke(x1, y1, x2, y2, stueck);
    GrMouseOff();
    GrPufferZurueck(stueck, puffer);
    GrMouseOn();
    return 0;
}

void GrMemoryKrise() {
    // The message needs a window of its own; when that fails too, there is nothing more
    // to show (and no second message to try).
    static bool zeigt = false;
    if (zeigt) return;
    // GrTextFenster opens its window through GrRahmenFensterAuf, which calls back here when memory
    // fails; the flag breaks that circle after one round.
    zeigt = true;
#if GRA_EARLY
    GrTextFenster(40, 40, "Memory-Trouble\nProcess aborted");
#else
    GrTextFenster(40, 40, "Memory trouble\nProcess aborted");
#endif
    zeigt = false;
}

namespace {

// A message box keeps at most this many lines; further lines are not shown.
constexpr int MAX_ZEILEN = 9;
constexpr int ZEILEN_LAENGE = 128;

}  // namespace

int GrTextFenster(int x1, int y1, const char* text) {
    char zeilen[MAX_ZEILEN][ZEILEN_LAENGE];
    int n = 0, w = 0;
    for (const char* p = text;;) {
        const char* ende = std::strchr(p, '\n');
        const int laenge = static_cast<int>(ende ? ende - p : std::strlen(p));
        if (n < MAX_ZEILEN) {
            // At most 127 characters, leaving room for the terminator. w takes the cut length, so
            // the box is sized for what is shown.
            const int kopie = laenge < ZEILEN_LAENGE - 1 ? laenge : ZEILEN_LAENGE - 1;
            std::memcpy(zeilen[n], p, kopie);
            zeilen[n][kopie] = '\0';
            if (kopie > w) w = kopie;
            ++n;
        }
        if (!ende) break;
        p = ende + 1;
    }
    // For "Memory trouble\nProcess aborted" at 40,40, w is 15 and n is 2: x2 = 40 + 23 * 8 = 224
    // and y2 = 40 + 6 * 20 + 30 = 190.
    int x2 = x1 + (w + 8) * 8;
    int y2 = y1 + (n + 4) * 20 + 30;
    // An empty text has w 0 and so a width of 64, too narrow for the button that starts 100 left
    // of x2.
    if (x2 - x1 < 130) x2 = x1 + 130;
    if (y2 - y1 < 60) y2 = y1 + 60;

    FensterPuffer puffer;
    GrMouseOff();
    if (GrRahmenFensterAuf(x1, y1, x2, y2, puffer) != 0) {
        GrMouseOn();
        return 0;
    }
    for (int i = 0; i < n; ++i) GrCenterTextxy((x1 + x2) / 2, y1 + (i + 2) * 20, zeilen[i], 0, 0);
    GrSchalter(x2 - 100, y2 - 40, x2 - 20, y2 - 10, "Okay", 1);
    GrMouseOn();
    while (!GrSchalt(x2 - 100, y2 - 40, x2 - 20, y2 - 10, "Okay") && TastaturZeichen == -1) {
    }
    TastaturZeichen = -1;
    GrMouseOff();
    GrRahmenFensterZu(x1, y1, x2, y2, puffer);
    GrMouseOn();
    return 0;
}

// Returns 1 for the first button, 0 for the second and -1 when the window could not be opened, so
// callers have to compare with 1 rather than test for non-zero.
int GrEntscheidung(int x1, int y1, const char* text, const char* erster, const char* zweiter) {
#if GRA_EARLY
    constexpr int BREITE = 60;
#else
    constexpr int BREITE = 70;
#endif
    const int x2 = 8 * static_cast<int>(std::strlen(text)) + 150;
    const int y2 = y1 + 100;
    FensterPuffer puffer;
    TastaturZeichen = -1;
    GrMouseOff();
    if (GrRahmenFensterAuf(x1, y1, x2, y2, puffer) != 0) {
        GrMouseOn();
        TastaturZeichen = -1;
        return -1;
    }
    const int ax1 = x1 + 70, ax2 = x1 + 70 + BREITE;
    const int bx1 = x2 - 70 - BREITE, bx2 = x2 - 70;
    GrSchalter(ax1, y2 - 50, ax2, y2 - 20, erster, 1);
    GrSchalter(bx1, y2 - 50, bx2, y2 - 20, zweiter, 1);
    GrCenterTextxy((x1 + x2) / 2, y1 + 30, text, 0, 0);
    GrMouseOn();
    int wahl = -1;
    while (wahl == -1) {
        if (GrSchalt(ax1, y2 - 50, ax2, y2 - 20, erster)) wahl = 1;
        if (GrSchalt(bx1, y2 - 50, bx2, y2 - 20, zweiter)) wahl = 0;
    }
    GrMouseOff();
    GrRahmenFensterZu(x1, y1, x2, y2, puffer);
    GrMouseOn();
    TastaturZeichen = -1;
    return wahl;
}
