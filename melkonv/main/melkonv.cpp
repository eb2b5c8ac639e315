// melkonv: the converter and player. One screen, one loop that polls the buttons, the tempo
// slider and the keyboard; playback runs beside it from the timer interrupt.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gra/gra.h"
#include "melkonv/core/display.h"
#include "melkonv/core/compiler.h"
#include "melkonv/core/leser.h"
#include "melkonv/core/smf.h"
#include "melkonv/core/zustand.h"
#include "melkonv/main/texte.h"
#include "melkonv/main/usage.h"
#include "melkonv/play/klaviatur.h"
#include "melkonv/play/sequenzer.h"
#include "melkonv/ui_gra/display_gra.h"
#include "pc/command_line.h"
#include "pc/dos/heap.h"
#include "pc/hw/keyboard.h"
#include "pc/machine.h"
#include "pc/hw/ports.h"

int TastaturZeichen = -1;

namespace {

// The current-song line: "Aktuell: " and the title line up to its line end. Its rows are
// cleared up to the screen frame first, and a long title is cut where the frame begins, so
// that nothing of it runs over the frame or stays behind after a shorter one.
void zeige_aktuell() {
    constexpr int RAHMEN = 6;  // width of GrRahmen's bevel
    const int rechts = gx - RAHMEN;
    for (int y = KlavY - 44; y <= KlavY - 25; y++) GrHLine(KlavX, rechts, y, 0);
    char zeile[100];
    size_t n = strcspn(cut, "\r\n");
    snprintf(zeile, sizeof zeile, "Aktuell: %.*s", static_cast<int>(n), cut);
    const size_t platz = static_cast<size_t>(rechts - KlavX + 1) / 8;
    if (strlen(zeile) > platz) zeile[platz] = '\0';
    GrTextxy(KlavX, KlavY - 40, zeile, 1, 0);
}

void initscreen() {
    const int maxx = gx, maxy = gy;
    GrMouseOff();
    GrClear(0);
    GrRahmen(0, 0, maxx, maxy);
    GrCenterTextBxy(maxx / 2, 30, "melkonv -- Konverter", 1);
    GrSchalter(50, 50, 120, 80, "Ende", 1);
    GrSchalter(50, 100, 120, 130, "Color", 1);
    GrSchalter(50, 150, 120, 180, "plaY", 1);
    GrSchalter(50, 200, 120, 230, "stOp", 1);
    GrSchalter(50, 250, 120, 280, "Refresh", 1);
    GrSchalter(150, 150, 220, 180, "Laden", 1);
    GrSchalter(150, 200, 220, 230, "N\x84" "chste", 1);
    GrSchalter(250, 150, 320, 180, "Pieps", 1);
    GrSchalter(250, 250, 320, 280, "Synthi", 1);
    GrRahmen(450, 120, 600, 270);
    GrSchalter(485, 150, 565, 180, "smF", 1);
    GrSchalter(485, 200, 565, 230, "Alle", 1);
    GrSchalter(485, 80, 565, 110, "aDdress", 1);
    GrPoti(370, 120, 300, FFreq, "Tempo", 1);
    klaviatur(KlavX, KlavY);
    GrText8x8xy(maxx - 240, maxy - 14, kNotizzeile, 1, 0);
    zeige_aktuell();
    GrMouseOn();
}

// The wait box of the load command; what it covers is saved first and put back by
// warteschild_weg.
void* warteschild_zeigen() {
    const int mx = gx / 2, my = gy / 2;
    GrMouseOff();
    void* hinter = pc::farmalloc(GrImageSize(0, 0, 200, 30));
    if (hinter) {
        GrGetImage(mx - 99, my - 14, mx + 99, my + 14, hinter);
        for (int y = my - 13; y <= my + 12; y++) GrHLine(mx - 98, mx + 98, y, 4);
        GrRahmen(mx - 99, my - 14, mx + 99, my + 14);
        GrCenterTextxy(mx, my, "Moment pleeeease...", 0, 0);
    }
    GrMouseOn();
    return hinter;
}

void warteschild_weg(void* hinter) {
    if (!hinter) return;
    GrMouseOff();
    GrPutImage(gx / 2 - 99, gy / 2 - 14, hinter, 0);
    GrMouseOn();
    pc::farfree(hinter);
}

int holemel() {
    GrWaehleDatei(90, 90, uli);
    // A cancelled selection leaves the collection loaded before as it was, so that
    // "Nächste" and "Alle" go on working on it.
    const bool gewaehlt = uli[0] != 0;
    if (gewaehlt) snprintf(dateiname, sizeof dateiname, "%s", uli);
    void* hinter = warteschild_zeigen();
    if (gewaehlt) {
        if (holetitel(dateiname) == 0) {
            GrTextFenster(130, 60, kKeineEsac);
            warteschild_weg(hinter);
            return 255;
        }
        // Cancel, accepting without a choice (0), lack of memory (-1) and the empty row behind
        // the last title keep the current song.
        std::string titel = titelliste();
        int wahl = GrListe(150, 100, titel.data());
        if (wahl > 0 && wahl <= maxmel) {
            melno = wahl;
            ladelied(melno);
        }
    }
    warteschild_weg(hinter);
    return 1;
}

void spiele_von_vorn() {
    KorrigiereTimer();
    ZZZ = 0;
    ZZaehler = 1;
    Zaehler = 1;
    StelleTimerEin(NeuerTimer);
}

void tempo_folgen() {
    GrMouseOff();
    int neu = GrPoti(370, 120, 300, FFreq, "Tempo", 0);
    GrMouseOn();
    if (neu < 40) {
        neu = 40;
        GrMouseOff();
        // Drawing the slider writes its value without clearing below it; clear the old
        // value first, or "40" would stand over the dragged number.
        GrClearArea(370, 281, 400, 300);
        GrPoti(370, 120, 300, neu, "Tempo", 1);
        GrMouseOn();
    }
    // The tick handler reads Freq for its reload of Zaehler: store it with interrupts off.
    pc::disable();
    FFreq = static_cast<uint16_t>(neu);
    Freq = static_cast<uint16_t>(FFreq * 24 / 60);
    pc::enable();
    GrCoreLeft();
}

// "Alle": every song of the collection loaded and written in turn. The first file that
// cannot be written is reported; a folder that takes no file would otherwise ask for a key
// for every song. At the end the user hears how many songs were not written.
void alle_schreiben() {
    MsgFlag = 1;
    const auto meldung = anzeige_meldung;
    int nicht_geschrieben = 0;
    for (int32_t i = 1; i <= maxmel; i++) {
        holenaechste(i);
        const int16_t ergebnis = midiconv();
        if (ergebnis == MIDI_GESCHRIEBEN) continue;
        nicht_geschrieben++;
        if (ergebnis == MIDI_NICHT_ERSTELLT) anzeige_meldung = [](int16_t, int16_t, const char*) {};
    }
    anzeige_meldung = meldung;
    MsgFlag = 0;
    if (nicht_geschrieben > 0) {
        char text[120];
        snprintf(text, sizeof text, kNichtAlleGeschrieben, nicht_geschrieben, maxmel);
        GrTextFenster(120, 120, text);
    }
}

void ende() {
    KorrigiereTimer();
    GrClose();
}

void fenster_geschlossen() {
    ende();
    std::exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    pc::take_no_arguments(argc, argv, MELKONV_USAGE);
    pc::boot("melkonv");
    GrInit();
    anzeige_gra_einrichten();
    pc::set_close_handler(fenster_geschlossen);

    snprintf(signatur, sizeof signatur, "LEER");
    snprintf(uli, sizeof uli, "*.qvl   ");
    snprintf(cut, sizeof cut, "LEER-DATEI");
    GrCoreLeft();
    GrInitMouse();
    FFreq = 100;
    Freq = FFreq * 24 / 60;
    KlavX = gx / 2 - 270;
    KlavY = gy - 120;
    initscreen();
    bauearray(kDemoMelodie);
    ZZZ = 0;
    ZZaehler = 1;
    Zaehler = 1;
    StelleTimerEin(NeuerTimer);
    TastaturZeichen = -1;

    while (!GrSchalt(50, 50, 120, 80, "Ende")) {
        if (neudat) {
            zeige_aktuell();
            neudat = 0;
        }
        if (GrSchalt(150, 200, 220, 230, "N\x84" "chste")) {
            if (maxmel != 0) {
                KorrigiereTimer();
                melno++;
                holenaechste(melno);
            } else {
                pc::bell();
            }
            TastaturZeichen = -1;
        }
        if (GrSchalt(50, 250, 120, 280, "Refresh")) {
            initscreen();
            TastaturZeichen = -1;
        }
        if (GrSchalt(50, 100, 120, 130, "Color")) {
            GrFarben(80, 80);
            GrCoreLeft();
            TastaturZeichen = -1;
        }
        if (GrSchalt(485, 80, 565, 110, "aDdress")) {
            GrTextFenster(122, 42, kAdresse);
            TastaturZeichen = -1;
        }
        if (GrSchalt(250, 150, 320, 180, "Pieps")) {
            WaehleAusgabe(0);
            GrCoreLeft();
            TastaturZeichen = -1;
        }
        if (GrSchalt(485, 200, 565, 230, "Alle")) {
            KorrigiereTimer();
            alle_schreiben();
            TastaturZeichen = -1;
        }
        if (GrSchalt(485, 150, 565, 180, "smF")) {
            midiconv();
            TastaturZeichen = -1;
        }
        if (GrSchalt(250, 250, 320, 280, "Synthi")) {
            WaehleAusgabe(1);
            GrCoreLeft();
            TastaturZeichen = -1;
        }
        if (GrIstImBereich(370, 120, 400, 270)) tempo_folgen();
        if (GrSchalt(50, 200, 120, 230, "stOp")) {
            KorrigiereTimer();
            GrCoreLeft();
            klaviatur(KlavX, KlavY);
            TastaturZeichen = -1;
        }
        if (GrSchalt(150, 150, 220, 180, "Laden")) {
            KorrigiereTimer();
            holemel();
            TastaturZeichen = -1;
        }
        if (GrSchalt(50, 150, 120, 180, "plaY")) {
            spiele_von_vorn();
            TastaturZeichen = -1;
        }
        // F1 (which GrGetch gives as '?'): the program's help; playback goes on meanwhile.
        if (TastaturZeichen == '?') {
            GrHilfe(kHilfedatei, 1);
            TastaturZeichen = -1;
        }
    }
    ende();
    return 0;
}
