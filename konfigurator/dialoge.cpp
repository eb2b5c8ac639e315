// The dialogs of konfigurator. Each opens its 400 x 200 window at a new random corner, so
// that a user sees that a question is asked anew.
#include "konfigurator/dialoge.h"

#include <cstdio>
#include <cstdlib>
#include <random>

#include "gra/gra.h"
#include "konfigurator/zustand.h"

namespace {

std::minstd_rand zufall;
// Dialog windows that could not be opened one after the other; three end the program,
// since frage would otherwise ask forever without memory.
int fehlversuche = 0;
constexpr int MAX_FEHLVERSUCHE = 3;

// A corner coordinate from 21 to 119.
int ecke() {
    const long r = static_cast<long>(zufall() % 32768);
    return static_cast<int>(21 + r * 99 / 32768);
}

// A dialog window (x, y)-(x + 400, y + 200) at a new random corner, the pointer hidden. A
// window that cannot be opened shows the pointer again (it would stay hidden for the rest
// of the run) and counts as a failure: false.
bool fenster_auf(int& x, int& y, FensterPuffer& puffer) {
    x = ecke();
    y = ecke();
    GrMouseOff();
    if (GrRahmenFensterAuf(x, y, x + 400, y + 200, puffer) != 0) {
        GrMouseOn();
        ++fehlversuche;
        return false;
    }
    fehlversuche = 0;
    return true;
}

void fenster_zu(int x, int y, FensterPuffer& puffer) {
    GrMouseOff();
    GrRahmenFensterZu(x, y, x + 400, y + 200, puffer);
    TastaturZeichen = -1;
    GrMouseOn();
}

struct Knopf {
    int x1, y1, x2, y2;
    const char* text;
};

void zeichne(const Knopf& k) { GrSchalter(k.x1, k.y1, k.x2, k.y2, k.text, 1); }
bool benutzt(const Knopf& k) { return GrSchalt(k.x1, k.y1, k.x2, k.y2, k.text) != 0; }

void wertfeld(int x, int y, int wert) {
    char text[12];
    std::snprintf(text, sizeof text, "%d", wert);
    GrMouseOff();
    for (int zeile = y + 103; zeile <= y + 129; ++zeile) GrHLine(x + 120, x + 150, zeile, 4);
    GrCenterTextxy(x + 135, y + 112, text, Textfarbe, 0);
    GrMouseOn();
}

}  // namespace

void zufall_saeen(unsigned long saat) { zufall.seed(static_cast<std::minstd_rand::result_type>(saat)); }

int auswahl(const char* titel, const char* erste, const char* zweite, const char* dritte) {
    int x, y;
    FensterPuffer puffer;
    if (!fenster_auf(x, y, puffer)) return 0;
    const char* const texte[3] = {erste, zweite, dritte};
    char wahl[3][64];
    for (int i = 0; i < 3; ++i) std::snprintf(wahl[i], sizeof wahl[i], "%d. %s", i + 1, texte[i]);
    // In the order they are polled: "4.Okay", "5.Esc", the three choices.
    const Knopf knoepfe[5] = {{x + 220, y + 50, x + 310, y + 80, "4.Okay"},
                              {x + 220, y + 90, x + 310, y + 120, "5.Esc"},
                              {x + 20, y + 50, x + 130, y + 80, wahl[0]},
                              {x + 20, y + 90, x + 130, y + 120, wahl[1]},
                              {x + 20, y + 130, x + 130, y + 160, wahl[2]}};
    TastaturZeichen = -1;
    GrCenterTextxy(x + 200, y + 22, titel, Textfarbe, 0);
    for (const Knopf& k : knoepfe) zeichne(k);
    GrMouseOn();

    int ergebnis = 0;
    bool entschieden = false;
    while (!entschieden) {
        const int vorher = TastaturZeichen;
        int knopf = 0;
        while (knopf < 5 && !benutzt(knoepfe[knopf])) ++knopf;
        // Every button reads the keyboard, so a key may come in halfway through the buttons.
        // It is offered to them again from the first: "4" then confirms and "5" cancels,
        // even where a later label ("2. 24-Nadler", "1. 75 Dpi") holds that digit too.
        if (knopf == 5 || GrNeueTaste(vorher)) continue;
        if (knopf == 0) {
            TastaturZeichen = '4';
            entschieden = true;
        } else if (knopf == 1) {
            TastaturZeichen = '5';
            ergebnis = -1;
            entschieden = true;
        } else {
            ergebnis = knopf - 1;
            GrMouseOff();
            for (int i = 0; i < 3; ++i) GrMarke(x + 10, y + 57 + 40 * i, i == ergebnis - 1 ? 1 : 0);
            GrMouseOn();
            TastaturZeichen = -1;
        }
    }
    fenster_zu(x, y, puffer);
    return ergebnis;
}

int wertwahl(const char* titel, int wert, int maximum, int minimum, int schritt) {
    int x, y;
    FensterPuffer puffer;
    if (!fenster_auf(x, y, puffer)) return wert;
    const Knopf okay = {x + 220, y + 50, x + 310, y + 80, "Okay"};
    const Knopf esc = {x + 220, y + 90, x + 310, y + 120, "Esc"};
    TastaturZeichen = -1;
    GrCenterTextxy(x + 200, y + 22, titel, Textfarbe, 0);
    zeichne(okay);
    zeichne(esc);
    GrRegler(x + 120, y + 50, " ", 1);
    wertfeld(x, y, wert);
    GrCenterTextxy(x + 200, y + 178, "Einstellung mit <+> und <->", Textfarbe, 0);
    GrMouseOn();

    // The dialog ends when a button has answered, not on a bare 'E' that came in after the
    // "Esc" button had been polled (it would end the dialog as "Okay").
    bool abgebrochen = false, entschieden = false;
    while (!entschieden) {
        if (benutzt(okay)) {
            TastaturZeichen = 'O';
            entschieden = true;
        } else if (benutzt(esc)) {
            TastaturZeichen = 'E';
            abgebrochen = entschieden = true;
        }
        int richtung = GrRegler(x + 120, y + 50, " ", 0);
        GrGetch();
        if (TastaturZeichen == '+' || TastaturZeichen == '-') {
            richtung = TastaturZeichen == '+' ? 1 : -1;
            TastaturZeichen = -1;
        }
        if (richtung != 0) {
            wert += richtung * schritt;
            if (wert > maximum) wert = maximum;
            if (wert < minimum) wert = minimum;
            wertfeld(x, y, wert);
            TastaturZeichen = -1;
        }
    }
    fenster_zu(x, y, puffer);
    return abgebrochen ? -1 : wert;
}

int frage(const char* titel, const char* erste, const char* zweite, const char* dritte) {
    int antwort = auswahl(titel, erste, zweite, dritte);
    while (antwort < 1 || antwort > 3) {
        if (fehlversuche >= MAX_FEHLVERSUCHE) beenden();
        if (antwort == 0)
            GrTextFenster(10, 10, "Sie sollten etwas w\x84hlen\noder abbrechen!");
        else
            beendefrage();
        antwort = auswahl(titel, erste, zweite, dritte);
    }
    return antwort;
}

int wertfrage(const char* titel, int wert, int maximum, int minimum, int schritt) {
    int antwort = wertwahl(titel, wert, maximum, minimum, schritt);
    while (antwort < 0) {
        beendefrage();
        antwort = wertwahl(titel, wert, maximum, minimum, schritt);
    }
    return antwort;
}

void beendefrage() {
    if (GrEntscheidung(50, 50, "Wollen Sie das Konfig.prog. beenden???", "Ja", "Nein") != 0) beenden();
}

void beenden() {
    GrClose();
    std::exit(222);
}
