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
// Windows that could not be opened one after the other; three end the program, since
// frage would otherwise ask forever without memory.
int fehlversuche = 0;
constexpr int MAX_FEHLVERSUCHE = 3;

// A corner coordinate from 21 to 119.
int ecke() {
    const long r = static_cast<long>(zufall() % 32768);
    return static_cast<int>(21 + r * 99 / 32768);
}

struct Knopf {
    int x1, y1, x2, y2;
};

// After a button has answered: a key that was not there when the buttons' pass began.
// A click leaves no key, and buttons turn a lower-case key into upper case.
bool ist_neue_taste(int vorher) {
    if (vorher >= 'a' && vorher <= 'z') vorher -= 'a' - 'A';
    return TastaturZeichen != -1 && TastaturZeichen != vorher;
}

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
    const int x = ecke();
    const int y = ecke();
    FensterPuffer puffer;
    GrMouseOff();
    if (GrRahmenFensterAuf(x, y, x + 400, y + 200, puffer) != 0) {
        // The pointer comes back, or it would stay hidden for the rest of the run.
        GrMouseOn();
        ++fehlversuche;
        return 0;
    }
    fehlversuche = 0;
    const char* const texte[3] = {erste, zweite, dritte};
    char wahl[3][64];
    for (int i = 0; i < 3; ++i) std::snprintf(wahl[i], sizeof wahl[i], "%d. %s", i + 1, texte[i]);
    const Knopf knopf[3] = {{x + 20, y + 50, x + 130, y + 80},
                            {x + 20, y + 90, x + 130, y + 120},
                            {x + 20, y + 130, x + 130, y + 160}};
    const Knopf okay = {x + 220, y + 50, x + 310, y + 80};
    const Knopf esc = {x + 220, y + 90, x + 310, y + 120};
    TastaturZeichen = -1;

    GrCenterTextxy(x + 200, y + 22, titel, Textfarbe, 0);
    for (int i = 0; i < 3; ++i) GrSchalter(knopf[i].x1, knopf[i].y1, knopf[i].x2, knopf[i].y2, wahl[i], 1);
    GrSchalter(okay.x1, okay.y1, okay.x2, okay.y2, "4.Okay", 1);
    GrSchalter(esc.x1, esc.y1, esc.x2, esc.y2, "5.Esc", 1);
    GrMouseOn();

    const Knopf* const knoepfe[5] = {&okay, &esc, &knopf[0], &knopf[1], &knopf[2]};
    const char* const etiketten[5] = {"4.Okay", "5.Esc", wahl[0], wahl[1], wahl[2]};
    int ergebnis = 0;
    while (TastaturZeichen != '4' && TastaturZeichen != '5') {
        const int vorher = TastaturZeichen;
        int benutzt = -1;
        for (int k = 0; k < 5 && benutzt < 0; ++k)
            if (GrSchalt(knoepfe[k]->x1, knoepfe[k]->y1, knoepfe[k]->x2, knoepfe[k]->y2, etiketten[k])) benutzt = k;
        // Every button reads the keyboard, so a key may come in halfway through the buttons.
        // It is offered to them again from the first: "4" then confirms, even where a
        // later label ("2. 24-Nadler") holds a 4 as well.
        if (benutzt < 0 || ist_neue_taste(vorher)) continue;
        if (benutzt == 0) {
            TastaturZeichen = '4';
        } else if (benutzt == 1) {
            TastaturZeichen = '5';
            ergebnis = -1;
        } else {
            ergebnis = benutzt - 1;
            GrMouseOff();
            for (int i = 0; i < 3; ++i) GrMarke(x + 10, y + 57 + 40 * i, i == ergebnis - 1 ? 1 : 0);
            GrMouseOn();
            TastaturZeichen = -1;
        }
    }
    GrMouseOff();
    GrRahmenFensterZu(x, y, x + 400, y + 200, puffer);
    TastaturZeichen = -1;
    GrMouseOn();
    return ergebnis;
}

int wertwahl(const char* titel, int wert, int maximum, int minimum, int schritt) {
    const int x = ecke();
    const int y = ecke();
    FensterPuffer puffer;
    GrMouseOff();
    if (GrRahmenFensterAuf(x, y, x + 400, y + 200, puffer) != 0) {
        GrMouseOn();
        return wert;
    }
    const Knopf okay = {x + 220, y + 50, x + 310, y + 80};
    const Knopf esc = {x + 220, y + 90, x + 310, y + 120};
    TastaturZeichen = -1;
    GrCenterTextxy(x + 200, y + 22, titel, Textfarbe, 0);
    GrSchalter(okay.x1, okay.y1, okay.x2, okay.y2, "Okay", 1);
    GrSchalter(esc.x1, esc.y1, esc.x2, esc.y2, "Esc", 1);
    GrRegler(x + 120, y + 50, " ", 1);
    wertfeld(x, y, wert);
    GrCenterTextxy(x + 200, y + 178, "Einstellung mit <+> und <->", Textfarbe, 0);
    GrMouseOn();

    bool abgebrochen = false;
    while (TastaturZeichen != 'O' && TastaturZeichen != 'E') {
        if (GrSchalt(okay.x1, okay.y1, okay.x2, okay.y2, "Okay")) {
            TastaturZeichen = 'O';
        } else if (GrSchalt(esc.x1, esc.y1, esc.x2, esc.y2, "Esc")) {
            TastaturZeichen = 'E';
            abgebrochen = true;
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
    GrMouseOff();
    GrRahmenFensterZu(x, y, x + 400, y + 200, puffer);
    GrMouseOn();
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
