// The colour editor for the user's colours 0 (background) and 1 (foreground).
#include <cstdio>

#include "gra/gra.h"
#include "gra/gra_dialog.h"
#include "gra/gra_internal.h"
#include "pc/dos/whole_file.h"
#include "pc/dos/dos.h"

namespace {

// `wert` points at the live global colour value, so moving a slider changes the setting at once,
// even through the const table. `dx` counts from the dialog's left edge.
struct Regler {
    int dx;
    const char* label;
    int* wert;
};

// Foreground sliders first, then background ones.
const Regler REGLER[6] = {
    {20, "Red", &GR_ROTV}, {60, "Green", &GR_GELBV}, {100, "Blue", &GR_BLAUV},
    {150, "Red", &GR_ROT}, {190, "Green", &GR_GELB}, {230, "Blue", &GR_BLAU},
};

// The sliders show an intensity as the DAC takes it, so a knob never stands above its scale.
void ReglerZeichnen(int x, int y) {
    for (const Regler& r : REGLER) GrPoti(x + r.dx, y + 30, 63, gra::dac_intensity(*r.wert), r.label, 1);
}

// COLOR.UFR is written byte for byte, so an intensity of 10 stays one byte; false when it
// could not be written.
bool FarbDateiSchreiben() {
    // The order is uneven and any reader must match it: red has the foreground first, green and
    // blue the background first.
    const unsigned char bytes[6] = {
        static_cast<unsigned char>(GR_ROTV), static_cast<unsigned char>(GR_ROT),
        static_cast<unsigned char>(GR_GELB), static_cast<unsigned char>(GR_GELBV),
        static_cast<unsigned char>(GR_BLAU), static_cast<unsigned char>(GR_BLAUV),
    };
    return pc::write_whole_file(pc::host_path("COLOR.UFR"), [&](FILE* f) {
        return std::fwrite(bytes, 1, sizeof bytes, f) == sizeof bytes;
    });
}

// One group of three sliders writing one colour register.
void Gruppe(int x, int y, int erster, int farbe) {
    // The box spans the group: the third slider starts 80 right of the first and is 30 wide, hence
    // 110. With x = 100 and erster = 3 it runs from 250 to 360.
    const int gx1 = x + REGLER[erster].dx;
    if (!GrIstImBereich(gx1, y + 30, gx1 + 110, y + 180)) return;
    for (int i = erster; i < erster + 3; ++i) {
        const Regler& r = REGLER[i];
        if (GrIstImBereich(x + r.dx, y + 30, x + r.dx + 30, y + 180))
            *r.wert = GrPoti(x + r.dx, y + 30, 63, gra::dac_intensity(*r.wert), "", 0);
    }
    // A register takes its three parts together, so the two untouched sliders are sent again with
    // the moved one.
    GrPalette(*REGLER[erster].wert, *REGLER[erster + 1].wert, *REGLER[erster + 2].wert, farbe);
}

}  // namespace

int GrFarben(int x, int y) {
    // Taken from the palette before any slider moves; Cancel restores both the registers and the
    // six globals from these copies.
    uint8_t alt0[3], alt1[3];
    GrGetPalette(0, alt0);
    GrGetPalette(1, alt1);
    const int m = y + 165;
    Haelften h;
    // Nothing has been drawn or changed yet, so 255 can return without any clean-up.
    if (GrHaelftenSichern(x, y, x + 280, m, y + 330, h) != 0) return 255;

    GrMouseOff();
    GrClearArea(x, y, x + 280, y + 330);
    GrRahmen(x, y, x + 280, y + 330);
    ReglerZeichnen(x, y);
    GrCenterTextBxy(x + 75, y + 215, "VG", 1);
    GrCenterTextBxy(x + 205, y + 215, "HG", 1);
    GrSchalter(x + 20, y + 240, x + 120, y + 270, "Accept", 1);
    GrSchalter(x + 20, y + 280, x + 120, y + 310, "Reset", 1);
    GrSchalter(x + 150, y + 240, x + 250, y + 270, "Cancel", 1);
    GrSchalter(x + 150, y + 280, x + 250, y + 310, "Save", 1);
    GrMouseOn();
    TastaturZeichen = -1;

    bool abgebrochen = false;
    do {
        // Esc becomes 'A', where GrDir and GrListe turn it into 'C'.
        if (TastaturZeichen == 27) TastaturZeichen = 'A';
        if (GrSchalt(x + 150, y + 240, x + 250, y + 270, "Cancel")) {
            GR_ROTV = alt1[0], GR_GELBV = alt1[1], GR_BLAUV = alt1[2];
            GR_ROT = alt0[0], GR_GELB = alt0[1], GR_BLAU = alt0[2];
            GrPalette(alt0[0], alt0[1], alt0[2], 0);
            GrPalette(alt1[0], alt1[1], alt1[2], 1);
            TastaturZeichen = -1;
            abgebrochen = true;
        }
        // Saving leaves the dialog open, and a failed write is only reported; the colours on
        // screen stay.
        if (GrSchalt(x + 150, y + 280, x + 250, y + 310, "Save")) {
            if (!FarbDateiSchreiben()) GrTextFenster(x + 20, y + 100, "COLOR.UFR could not be written");
            TastaturZeichen = -1;
        }
        if (GrSchalt(x + 20, y + 280, x + 120, y + 310, "Reset")) {
            GrMouseOff();
            GR_ROT = 11, GR_GELB = 2, GR_BLAU = 21;
            GR_ROTV = 58, GR_GELBV = 61, GR_BLAUV = 16;
            GrInitColors();
            // The sliders print their values 170 below their top, here around y + 200, so this
            // strip is emptied before they are redrawn.
            GrClearArea(x + 20, y + 190, x + 260, y + 210);
            ReglerZeichnen(x, y);
            GrMouseOn();
            TastaturZeichen = -1;
        }
        Gruppe(x, y, 0, 1);
        Gruppe(x, y, 3, 0);
    } while (!GrSchalt(x + 20, y + 240, x + 120, y + 270, "Accept") && !abgebrochen);

    TastaturZeichen = -1;
    GrMouseOff();
    GrHaelftenZurueck(x, y, m, h);
    GrMouseOn();
    // Accept and Cancel both return 0; a caller can only tell that the dialog ran.
    return 0;
}
