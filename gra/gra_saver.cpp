// The idle stage of the shared poll: darkening, the effect passes, the whole-screen copy,
// and the colour preset for liquid-crystal screens.
#include "gra/gra.h"
#include "gra/gra_dialog.h"
#include "gra/schoner_effekte.h"
#include "pc/clock.h"
#include "pc/dos/heap.h"
#include "pc/hw/keyboard.h"

namespace {

// DAC registers the saver darkens or paints: 0..16. They are kept when the idle stage
// starts and put back when it ends, so that colours the program uses beyond GRA's own
// (2, 7, ...) come back too.
constexpr int SCHONER_FARBEN = 17;
constexpr unsigned long EFFEKT_SPEICHER = 180000;

void GanzerSchirm(Stueck stueck[4]) {
    const int mx = gx / 2, my = gy / 2;
    stueck[0] = {0, 0, mx + 1, my + 1};
    stueck[1] = {mx, my, gx, gy + 1};
    stueck[2] = {0, my, mx + 1, gy};
    stueck[3] = {mx, 0, gx, my + 1};
}

void ZufallsFarben(int von, int bis) {
    for (int i = von; i <= bis; ++i) {
        const int r = SchonerZufall() * 63 / 32768;
        const int g = SchonerZufall() * 63 / 32768;
        const int b = SchonerZufall() * 63 / 32768;
        GrSetPalette(r, g, b, i);
    }
}

// One effect over the saved screen; true when the user ended it.
bool EffektPass() {
    FensterPuffer schirm;
    if (GrStoreAll(schirm) != 0) return false;
    GrClearArea(0, 0, gx, gy);
    bool ende = false;
    switch (altzeit % 4) {
    case 0:
        if (linienschoner()) {
            SchonerSaat(static_cast<unsigned long>(pc::time_of_day()));
            ZufallsFarben(1, 16);
            ende = true;
        }
        break;
    case 1:
        GrSetPalette(63, 63, 21, 11);
        ende = drehe() != 0;
        break;
    case 2:
        if (mandelbrot()) {
            SchonerSaat(static_cast<unsigned long>(pc::time_of_day()));
            ZufallsFarben(0, 16);
            ende = true;
        } else {
            for (int i = 0; i < 15; ++i) ZufallsFarben(0, 16);
        }
        break;
    default:
        // The tiles are shuffled on the program's own screen.
        GrRestoreAll(schirm);
        if (GrStoreAll(schirm) != 0) return false;
        GrInitColors();
        if (schiebeschoner()) {
            SchonerSaat(static_cast<unsigned long>(pc::time_of_day()));
            ende = true;
        }
        break;
    }
    if (ende) {
        altzeit = neuzeit = pc::time_of_day();
        altmausx = altmausy = static_cast<uint16_t>(-10);
    }
    GrClearArea(0, 0, gx, gy);
    GrRestoreAll(schirm);
    return ende;
}

}  // namespace

int GrLeerlauf() {
    neuzeit = pc::time_of_day();
    if (neuzeit - altzeit <= BildSchirmSchonZeit) return 0;

    uint8_t farben[SCHONER_FARBEN][3];
    for (int i = 0; i < SCHONER_FARBEN; ++i) GrGetPalette(i, farben[i]);
    while (!pc::kbhit() && altmausx == MOUSE_X && altmausy == MOUSE_Y) {
        const GrMaus m = GrMausLesen();
        MOUSE_X = m.x;
        MOUSE_Y = m.y;
        for (int i = 0; i < 8; ++i) {
            uint8_t rgb[3];
            GrGetPalette(i, rgb);
            for (uint8_t& k : rgb)
                if (k > 1) --k;
            GrSetPalette(rgb[0], rgb[1], rgb[2], i);
            neuzeit = pc::time_of_day();
            if (neuzeit - altzeit > BildSchirmSchonZeit + 25 && !Herkules &&
                pc::farcoreleft() > EFFEKT_SPEICHER && EffektPass())
                break;
        }
    }
    TastaturZeichen = -1;
    GrGetch();
    altzeit = neuzeit = pc::time_of_day();
    for (int i = 0; i < SCHONER_FARBEN; ++i) GrSetPalette(farben[i][0], farben[i][1], farben[i][2], i);
    GrInitColors();
    return 1;
}

int GrStoreAll(FensterPuffer& puffer) {
    TastaturZeichen = -1;
    Stueck stueck[4];
    GanzerSchirm(stueck);
    GrMouseOff();
    const int ergebnis = GrPufferSichern(stueck, puffer);
    GrMouseOn();
    return ergebnis;
}

int GrRestoreAll(FensterPuffer& puffer) {
    Stueck stueck[4];
    GanzerSchirm(stueck);
    GrMouseOff();
    GrPufferZurueck(stueck, puffer);
    GrMouseOn();
    return 0;
}

void LCDDisplay() {
    GR_ROT = GR_GELB = GR_BLAU = 63;
    GR_ROTV = GR_GELBV = GR_BLAUV = 0;
    GrSetPalette(63, 63, 63, 0);
    GrSetPalette(0, 0, 0, 1);
}
