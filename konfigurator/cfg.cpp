// QVL.CFG: eleven DOS text lines; each value line is its label filled with blanks to 62
// characters, ": " and the value, so that the viewer finds the values at column 65.
#include "konfigurator/cfg.h"

#include <cstdint>
#include <cstdio>

#include "gra/gra.h"
#include "konfigurator/zustand.h"
#include "pc/dos/dos.h"
#include "pc/dos/dos_text.h"
#include "pc/dos/whole_file.h"

namespace {

// One value line of the file. It holds a pointer to the setting, not a copy, so schreiben writes
// what the dialogs have left there by the time of saving.
struct Wertzeile {
    const char* etikett;
    const int16_t* wert;
};

// Row order is line order in the file. A label may have at most 62 characters: the padding in
// schreiben lengthens short ones but cuts nothing, so a longer one would push its value past
// column 65.
const Wertzeile zeilen[] = {
    {"Typ der Graphikkarte (1: VGA-Farbe, 2: VGA-Mono. 3:sonst.)", &Graphikkarte},
    {"Druckertyp (1: Laser, 2: 24-Nadler)", &Druckertyp},
    {"Laseraufl\x94sung (1: 75Dpi, 2: 100Dpi, 3: 150Dpi)", &Aufloesung},
    {"Tonausgabe auf (1: PC-Pieps, 2: MPU-IPC, 3: AdLib)", &Tonausgabe},
    {"Linker Systemabstand", &LinkerRand},
    {"Rechter Systemabstand", &RechterRand},
    {"Melodiesysteme/Bildschirm (1: 4; 2: 5, 3: 6)", &Systeme},
    {"Systemabst\x84nde (1: klein, 2:normal, 3: gro\xE1)", &Systemabstand},
};

// Title, notice and blank line, then the eight values. "Linker Systemabstand" has 20 characters,
// so 42 blanks follow, then ": 60". The first failed write returns false, which schreibecfg
// reports.
bool schreiben(FILE* f) {
    char zeile[128];
    std::snprintf(zeile, sizeof zeile, "Melodiar -- Konfiguration\n%s\n\n", Rechtehinweis);
    if (!pc::dos_fputs(zeile, f)) return false;
    for (const Wertzeile& z : zeilen) {
        std::snprintf(zeile, sizeof zeile, "%-62s: %d\n", z.etikett, *z.wert);
        if (!pc::dos_fputs(zeile, f)) return false;
    }
    return true;
}

}  // namespace

// The message literal is split after \x99 because the following "ff" would otherwise be read as
// more hex digits.
void schreibecfg() {
    if (GrEntscheidung(20, 120, "Sollen die neuen Werte gespeichert werden??", "Ja", "Nein") == 0) return;
    if (!pc::write_whole_file(pc::host_path("QVL.CFG"), schreiben))
        GrTextFenster(40, 40, "Fehler beim \x99" "ffnen von\nQVL.CFG\nProzess Abgebrochen");
}
