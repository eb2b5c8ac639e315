// The editor loop: one screen, its buttons, the test pad and the grid, polled pass by pass
// until "Zurück".
#include <cstring>

#include "gra/gra.h"
#include "pc/hw/mouse.h"
#include "pfeilwerk/pfeilwerk.h"

namespace {

// Every button reads the keyboard, so a key may come in halfway through a pass: it is not
// taken by the button polled then (InitCur would take the C of "lösChe") but offered to the
// buttons again from the first in the next pass.
bool benutzt(const Feld& f, const char* text, int vorher) {
    return GrSchalt(f.x1, f.y1, f.x2, f.y2, text) && !GrNeueTaste(vorher);
}

// The screen saver may have faded colour 2, the colour of set bits.
void weiss() { GrPalette(63, 63, 63, 2); }

void weiter(int& wert) { wert = wert >= 15 ? 0 : wert + 1; }

pc::MouseRegs maus() {
    pc::MouseRegs regs;
    regs.ax = 3;
    pc::int33(regs);
    return regs;
}

// The pen of the test pad: while the left button is held inside, the pixels under the hot
// spot turn colour 1.
void testfeld() {
    while (GrIstImBereich(TESTFELD.x1, TESTFELD.y1, TESTFELD.x2, TESTFELD.y2)) {
        GrMouseOff();
        GrPlot(MOUSE_X, MOUSE_Y, 1);
        GrMouseOn();
    }
}

// A press on the grid toggles the cell under the pointer where the buttons are released,
// in the mask being edited; a release beside the grid changes nothing.
void raster(bool formmaske) {
    if (!GrIstImBereich(RASTER, RASTER, RASTER_ENDE, RASTER_ENDE)) return;
    pc::MouseRegs los;
    do los = maus();
    while (los.bx != 0);
    const int x = los.cx - RASTER, y = los.dx - RASTER;
    if (x < 0 || y < 0) return;
    const int c = x / ZELLE, r = y / ZELLE;
    if (c > 15 || r > 15) return;
    const int wort = (formmaske ? FORMMASKE : ZEIGERMASKE) + r;
    cursor[wort] ^= uint16_t(0x8000u >> c);
    farbe = bit(wort, c) ? 2 : 0;
    GrMouseOff();
    if (formmaske) {
        formmarke(c, r);
        GrPlot(VORSCHAU_X + c, VORSCHAU_Y + r, 0);
    } else {
        zeigermarke(c, r);
        GrPlot(VORSCHAU_X + c, VORSCHAU_Y + r, farbe);
    }
    GrMouseOn();
}

}  // namespace

void initcursor() {
    CursorShape form;
    std::memcpy(form, cursor, sizeof cursor);
    form[32] = uint16_t(hsx);
    form[33] = uint16_t(hsy);
    GrMouseCursor(form);
}

void editor() {
    weiss();
    std::memset(cursor, 0, sizeof cursor);
    bool formmaske = true;
    char maskenlabel[8];
    std::strcpy(maskenlabel, HINTERGRUND);
    bildschirm(maskenlabel);
    int vorher;
    do {
        vorher = TastaturZeichen;
        weiss();
        if (benutzt(HOTSPX, T_HOTSPX, vorher)) {
            weiter(hsx);
            TastaturZeichen = -1;
            zeigehs();
        }
        if (benutzt(HOTSPY, T_HOTSPY, vorher)) {
            weiter(hsy);
            TastaturZeichen = -1;
            zeigehs();
        }
        if (benutzt(MASKE, maskenlabel, vorher)) {
            formmaske = !formmaske;
            std::strcpy(maskenlabel, formmaske ? HINTERGRUND : VORDERGRUND);
            GrMouseOff();
            GrSchalter(MASKE.x1, MASKE.y1, MASKE.x2, MASKE.y2, maskenlabel, 1);
            GrMouseOn();
        }
        if (benutzt(SPEICHER, T_SPEICHER, vorher)) {
            speichere();
            TastaturZeichen = -1;
        }
        if (benutzt(LOESCHE, T_LOESCHE, vorher)) {
            std::memset(cursor, 0, sizeof cursor);
            malecursor();
            TastaturZeichen = -1;
        }
        if (benutzt(LADE, T_LADE, vorher)) {
            lade();
            TastaturZeichen = -1;
            malecursor();
            zeigehs();
        }
        if (benutzt(MALENEU, T_MALENEU, vorher)) {
            malecursor();
            TastaturZeichen = -1;
        }
        if (benutzt(RESET, T_RESET, vorher)) {
            // The driver's reset brings its arrow back; GRA's reset keeps the place.
            GrMouseOff();
            GrReInitMouse();
            GrMouseOn();
            TastaturZeichen = -1;
        }
        if (benutzt(INITCUR, T_INITCUR, vorher)) {
            initcursor();
            TastaturZeichen = -1;
        }
        testfeld();
        raster(formmaske);
    } while (!benutzt(ZURUECK, T_ZURUECK, vorher));
}
