// Frames, buttons, sliders, the up/down control, the arrow mark, the free-memory panel
// and the shared poll with its idle stage.
#include <cstdio>

#include "gra/gra.h"
#include "gra/gra_dialog.h"
#include "pc/clock.h"
#include "pc/dos/heap.h"

// Draws the dialog controls and turns mouse and keys into their results. A control is first drawn
// with a nonzero flag and then polled in the caller's loop. GrSchalt, GrPoti and GrRegler test the
// mouse through GrIstImBereich, which also reads a key, refreshes the shared mouse position and
// may run the idle stage. Keys travel in the global TastaturZeichen, where -1 means none, so a
// caller can look at it after any poll.
void GrFlaeche(int x1, int y1, int x2, int y2, int c) {
    for (int y = y1; y <= y2; ++y) GrHLine(x1, x2, y, c);
}

// The old position goes to altmausx and altmausy before the new one is read, because GrLeerlauf
// compares the two; a move also restarts the idle time. After an idle stage the answer is 0, so
// the state read before it cannot count as a click. The edges belong to the area, and button 1
// must be the only one down.
int GrIstImBereich(int x1, int y1, int x2, int y2) {
    GrGetch();
    altmausx = MOUSE_X;
    altmausy = MOUSE_Y;
    const GrMaus m = GrMausLesen();
    MOUSE_X = m.x;
    MOUSE_Y = m.y;
    if (MOUSE_X != altmausx || MOUSE_Y != altmausy) altzeit = neuzeit = pc::time_of_day();
    if (GrLeerlauf()) return 0;
    const uint16_t ux1 = static_cast<uint16_t>(x1), uy1 = static_cast<uint16_t>(y1);
    const uint16_t ux2 = static_cast<uint16_t>(x2), uy2 = static_cast<uint16_t>(y2);
    return ux1 <= m.x && m.x <= ux2 && uy1 <= m.y && m.y <= uy2 && m.knoepfe == 1;
}

// The band is six pixels wide, with colour 5 at the top and right and 3 at the bottom and left.
// The bottom and left lines come last and so own the corners they share with the others.
void GrRahmen(int x1, int y1, int x2, int y2) {
    GrRectangle(x1, y1, x2, y2, 3);
    GrRectangle(x1 + 1, y1 + 1, x2 - 1, y2 - 1, 4);
    GrRectangle(x1 + 2, y1 + 2, x2 - 2, y2 - 2, 4);
    for (int k = 3; k <= 5; ++k) GrLine(x1 + k, y1 + k, x2 - k, y1 + k, 5);
    for (int k = 3; k <= 5; ++k) GrLine(x2 - k, y1 + k, x2 - k, y2 - k, 5);
    for (int k = 3; k <= 5; ++k) GrLine(x1 + k, y2 - k, x2 - k, y2 - k, 3);
    for (int k = 3; k <= 5; ++k) GrLine(x1 + k, y1 + k, x1 + k, y2 - k, 3);
    if (Herkules) GrRectangle(x1 + 4, y1 + 4, x2 - 4, y2 - 4, 0);
}

// With flag 0 this plays the press: the face is copied two pixels right and up until the button is
// released, then put back. The shifted face covers part of the frame, so the frame is drawn again.
void GrSchalter(int x1, int y1, int x2, int y2, const char* label, int flag) {
    if (flag) {
        GrFlaeche(x1 + 5, y1 + 5, x2 - 5, y2 - 6, 4);
        GrCenterTextxy((x1 + x2) / 2, (y1 + y2) / 2, label, 0, 0);
        GrRahmen(x1, y1, x2, y2);
        return;
    }
    // Without a block for the face the press is shown without the shift.
    void* flaeche = pc::farmalloc(GrImageSize(x1 + 5, y1 + 5, x2 - 5, y2 - 5));
    if (flaeche) {
        GrGetImage(x1 + 5, y1 + 5, x2 - 5, y2 - 5, flaeche);
        GrMouseOff();
        GrPutImage(x1 + 7, y1 + 3, flaeche, 0);
        GrMouseOn();
    }
    // Waiting for the release keeps one click from being taken again by the next poll; after a key
    // press no button is down and this ends at once.
    while (GrMausKnoepfe() != 0) {
    }
    GrMouseOff();
    if (flaeche) GrPutImage(x1 + 5, y1 + 5, flaeche, 0);
    GrRahmen(x1, y1, x2, y2);
    GrMouseOn();
    pc::farfree(flaeche);
}

// The key is made upper case but the label is not, so "Accept" answers to a or A but not to c.
// After a key hit TastaturZeichen still holds the key; after a mouse hit it is -1.
int GrSchalt(int x1, int y1, int x2, int y2, const char* label) {
    GrGetch();
    if (TastaturZeichen != -1) {
        if (TastaturZeichen >= 'a' && TastaturZeichen <= 'z') TastaturZeichen -= 'a' - 'A';
        for (const char* p = label; *p; ++p) {
            if (static_cast<signed char>(*p) == TastaturZeichen) {
                GrMouseOff();
                GrSchalter(x1, y1, x2, y2, label, 0);
                GrMouseOn();
                return 1;
            }
        }
    }
    if (GrIstImBereich(x1, y1, x2, y2)) {
        GrMouseOff();
        GrSchalter(x1, y1, x2, y2, label, 0);
        GrMouseOn();
        TastaturZeichen = -1;
        return 1;
    }
    return 0;
}

// Pressing the same key again does not count as new, since only the values are compared.
int GrNeueTaste(int vorher) {
    // A button has turned a lower-case key into upper case.
    if (vorher >= 'a' && vorher <= 'z') vorher -= 'a' - 'A';
    return TastaturZeichen != -1 && TastaturZeichen != vorher;
}

namespace {

void PotiKnopf(int x1, int y1, int pos) {
    const int x2 = x1 + 30, y2 = y1 + 160;
    GrLine((x1 + x2) / 2, y1 + 9, (x1 + x2) / 2, y2 - 9, 0);
    GrLine(x1 + 10, pos, x2 - 10, pos, 0);
    GrRectangle(x1 + 7, pos - 1, x2 - 7, pos + 1, 3);
    GrRectangle(x1 + 6, pos - 2, x2 - 6, pos + 2, 5);
    GrRectangle(x1 + 5, pos - 3, x2 - 5, pos + 3, 0);
    GrRectangle(x1 + 5, pos - 4, x2 - 5, pos + 4, 0);
}

void PotiWert(int x1, int y2, int val) {
    char text[12];
    std::snprintf(text, sizeof text, "%d", val);
    GrCenterTextxy(x1 + 15, y2 + 10, text, 0, 0);
}

}  // namespace

// The track has 140 rows and ends at y1 + 150, the place of value 0. With maxval 200, value 50
// lies 35 rows higher, at y1 + 115. maxval must not be 0.
int GrPoti(int x1, int y1, int maxval, int val, const char* label, int flag) {
    const int x2 = x1 + 30, y2 = y1 + 160;
    if (flag) {
        GrMouseOff();
        GrFlaeche(x1 + 5, y1 + 5, x2 - 5, y2 - 6, 4);
        GrCenterTextxy((x1 + x2) / 2, y1 - 10, label, 1, 0);
        PotiWert(x1, y2, val);
        GrRahmen(x1, y1, x2, y2);
        PotiKnopf(x1, y1, static_cast<int>(y1 + 150 - static_cast<double>(val) * 140 / maxval));
        GrMouseOn();
        return val;
    }
    if (!GrIstImBereich(x1, y1 + 10, x2, y2 - 5)) return val;
    GrMouseOff();
    GrFlaeche(x1 + 5, y1 + 5, x2 - 5, y2 - 6, 4);
    PotiKnopf(x1, y1, MOUSE_Y);
    // The inverse of the drawing formula, cut to an integer; MOUSE_Y is the row GrIstImBereich has
    // just stored.
    val = static_cast<int>((static_cast<double>(y1 + 150) - MOUSE_Y) / 140 * maxval);
    // Text is drawn transparent, so the old number has to be cleared first.
    GrClearArea(x1, y2 + 1, x2, y2 + 20);
    PotiWert(x1, y2, val);
    GrMouseOn();
    return val;
}

namespace {

// A filled arrow: lines from every point of the base row to the tip.
void ReglerPfeil(int x1, int basis, int spitze, int c) {
    for (int x = x1 + 10; x <= x1 + 20; ++x) GrLine(x, basis, x1 + 15, spitze, c);
}

// A new press waits up to 100 times 5 ms, or until release. The second loop then paces the repeats
// by up to 750 button reads. pressed stays 1 while the button is held, so the next call skips the
// long wait; GrRegler resets it after release.
int ReglerSchritt(int x1, int basis, int spitze, int schritt) {
    ReglerPfeil(x1, basis, spitze, 1);
    if (pressed == 0) {
        // The first step of a held button repeats only after about half a second.
        for (int i = 0; i < 100 && GrMausKnoepfe() != 0; ++i) pc::delay(5);
    }
    int knoepfe = 1;
    for (int i = 0; i < 750 && knoepfe != 0; ++i) knoepfe = GrMausKnoepfe();
    pressed = knoepfe != 0;
    ReglerPfeil(x1, basis, spitze, 0);
    return schritt;
}

}  // namespace

int GrRegler(int x1, int y1, const char* label, int flag) {
    const int x2 = x1 + 30, y2 = y1 + 50;
    if (flag) {
        GrMouseOff();
        GrCenterTextxy((x1 + x2) / 2, y1 - 10, label, GrMarkFarbe(), 0);
        GrRahmen(x1, y1, x2, y2);
        GrFlaeche(x1 + 5, y1 + 5, x2 - 5, y2 - 6, 4);
        ReglerPfeil(x1, y1 + 20, y1 + 10, 0);
        ReglerPfeil(x1, y1 + 30, y1 + 40, 0);
        GrMouseOn();
        if (GrMausKnoepfe() == 0) pressed = 0;
        return 0;
    }
    if (GrMausKnoepfe() == 0) pressed = 0;
    if (GrIstImBereich(x1 + 10, y1 + 10, x1 + 20, y1 + 20)) return ReglerSchritt(x1, y1 + 20, y1 + 10, 1);
    if (GrIstImBereich(x1 + 10, y1 + 30, x1 + 20, y1 + 40)) return ReglerSchritt(x1, y1 + 30, y1 + 40, -1);
    return 0;
}

void GrMarke(int x, int y, int flag) {
    if (flag)
        GrCharxy(x, y, 0x1A, GrMarkFarbe(), 0);
    else
        GrFlaeche(x, y, x + 8, y + 15, 4);
}

void GrCoreLeft() {
    char text[16];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(pc::farcoreleft()));
    GrMouseOff();
    GrFlaeche(505, 35, 595, 55, 4);
    GrRahmen(500, 30, 600, 60);
    GrCenterTextxy(550, 45, text, 0, 0);
    GrMouseOn();
}
