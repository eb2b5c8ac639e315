// The idle-time dialog of the screen saver.
#include <cstdio>

#include "gra/gra.h"
#include "gra/gra_dialog.h"

namespace {

// Lets the user set the idle time BildSchirmSchonZeit in steps of 10 between 10 and 360. Each
// round of the loop asks GrRegler for a step, which also reads the keyboard, treats plus or minus
// as the same step, redraws the number after a change and leaves it to GrSchalt whether the dialog
// ends.
void ZeitZeigen() {
    char text[12];
    std::snprintf(text, sizeof text, "%d", BildSchirmSchonZeit);
    GrFlaeche(130, 175, 160, 199, 4);
    GrCenterTextxy(145, 182, text, GrMarkFarbe(), 0);
}

}  // namespace

void BildSchirmSchoner(int, int) {
    // The button is drawn and hit on the same rectangle.
    constexpr int AX1 = 180, AY1 = 160, AX2 = 260, AY2 = 190;
    FensterPuffer fenster;
    TastaturZeichen = -1;
    GrMouseOff();
    if (GrRahmenFensterAuf(80, 80, 290, 210, fenster) != 0) {
        GrMouseOn();
        return;
    }
    GrSchalter(AX1, AY1, AX2, AY2, "Accept", 1);
    GrRegler(130, 100, "Screensave", 1);
    ZeitZeigen();
    GrMouseOn();
    do {
        int schritt = GrRegler(130, 100, "Screensave", 0);
        if (TastaturZeichen == '+') {
            schritt = 1;
            // The key register keeps its value until something replaces it, so without this one
            // press would step again every round.
            TastaturZeichen = -1;
        } else if (TastaturZeichen == '-') {
            schritt = -1;
            TastaturZeichen = -1;
        }
        if (schritt != 0) {
            BildSchirmSchonZeit += 10 * schritt;
            if (BildSchirmSchonZeit > 360) BildSchirmSchonZeit = 360;
            if (BildSchirmSchonZeit < 10) BildSchirmSchonZeit = 10;
            GrMouseOff();
            ZeitZeigen();
            GrMouseOn();
        }
        // Esc becomes the capital of "Accept", so GrSchalt closes the dialog and the changed time
        // stays in force.
        if (TastaturZeichen == 27) TastaturZeichen = 'A';
    } while (!GrSchalt(AX1, AY1, AX2, AY2, "Accept"));
    GrMouseOff();
    GrRahmenFensterZu(80, 80, 290, 210, fenster);
    TastaturZeichen = -1;
    GrMouseOn();
}
