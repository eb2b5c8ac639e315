// The help viewer: one numbered topic of a help file, sixteen lines a page.
#include <cstdio>
#include <cstring>

#include "gra/gra.h"
#include "gra/gra_dialog.h"
#include "gra/gra_internal.h"
#include "pc/dos/dos.h"
#include "pc/dos/dos_text.h"

namespace {

constexpr int STUECK = 100;       // a line is read in pieces of at most 99 characters
constexpr int TABELLE = 100;      // lines of a topic kept
constexpr int SEITE = 16;
// Text lines stop at the window's right edge (x 575), so that closing the window puts
// back everything the viewer drew.
constexpr int SPALTEN = (575 - 20) / 8;

enum class Schritt { Keiner, Erste, Auf, Ab };

}  // namespace

void GrHilfe(const char* datei, int thema) {
    // A program's help file lies in the current directory or, like the fonts, beside it.
    FILE* f = pc::dos_fopen(datei, "rb");
    if (!f) f = gra::open_installed(datei);
    if (!f) {
        char meldung[160];
        std::snprintf(meldung, sizeof meldung, "*** FATAL ERROR ***\nUnable to open\n%s", datei);
        GrTextFenster(20, 20, meldung);
        return;
    }
    char marke[16];
    std::snprintf(marke, sizeof marke, ":%d\n", thema);
    char puffer[STUECK];
    char tabelle[TABELLE][STUECK];
    int zeilen = 0;
    bool gefunden = false;
    while (!gefunden && pc::dos_fgets(puffer, STUECK, f)) gefunden = std::strcmp(puffer, marke) == 0;
    while (gefunden && zeilen < TABELLE && pc::dos_fgets(puffer, STUECK, f) && puffer[0] != ':') {
        puffer[std::strcspn(puffer, "\n")] = '\0';
        std::snprintf(tabelle[zeilen++], STUECK, "%.*s", SPALTEN, puffer);
    }

    FensterPuffer fenster;
    GrMouseOff();
    if (GrRahmenFensterAuf(10, 10, 580, 340, fenster) != 0) {
        GrMouseOn();
        std::fclose(f);
        return;
    }
    GrSchalter(480, 305, 540, 335, "Okay", 1);
    GrRegler(545, 285, " ", 1);
    GrMouseOn();
    TastaturZeichen = -1;
    int b = 0;
    Schritt c = Schritt::Erste;
    do {
        GrGetch();
        if (c != Schritt::Keiner) {
            GrMouseOff();
            if (c == Schritt::Ab || c == Schritt::Auf) {
                b += c == Schritt::Ab ? 15 : -15;
                TastaturZeichen = -1;
                GrFlaeche(15, 15, 575, 334, 4);
                GrSchalter(480, 305, 540, 335, "Okay", 1);
                GrRegler(545, 285, " ", 1);
            }
            if (b >= TABELLE) b = 84;
            if (b < 0) b = 0;
            for (int k = 0; k < SEITE && b + k < zeilen; ++k)
                GrTextxy(20, 20 + 16 * k, tabelle[b + k], GrMarkFarbe(), 0);
            GrMouseOn();
            c = Schritt::Keiner;
        }
        const int regler = GrRegler(545, 285, " ", 0);
        if (regler > 0) c = Schritt::Auf;
        if (regler < 0) c = Schritt::Ab;
        if (TastaturZeichen == '*') c = Schritt::Auf;
        if (TastaturZeichen == '/') c = Schritt::Ab;
    } while (!GrSchalt(480, 305, 540, 335, "Okay") && TastaturZeichen != 27);

    GrMouseOff();
    GrRahmenFensterZu(10, 10, 580, 340, fenster);
    GrMouseOn();
    std::fclose(f);
}
