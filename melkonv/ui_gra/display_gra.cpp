// The converter's display hooks drawn with GRA, and DOS names for its files.
#include "melkonv/ui_gra/display_gra.h"

#include "gra/gra.h"
#include "melkonv/core/display.h"
#include "melkonv/core/files.h"
#include "pc/dos/dos.h"

namespace {

// The box beside the export buttons that names the file being written; it stays until
// the screen is redrawn.
void fortschritt_gra(const char* dateiname) {
    GrMouseOff();
    for (int y = 280; y <= 310; ++y) GrHLine(470, 580, y, 0);
    GrRahmen(470, 280, 580, 310);
    GrCenterTextxy(525, 295, dateiname, 1, 0);
    GrMouseOn();
}

void meldung_gra(int16_t x, int16_t y, const char* text) { GrTextFenster(x, y, text); }

}  // namespace

void anzeige_gra_einrichten() {
    anzeige_fortschritt = fortschritt_gra;
    anzeige_meldung = meldung_gra;
    wirtspfad = pc::host_path;
    zielpfad = pc::host_path;
}
