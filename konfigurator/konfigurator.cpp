// konfigurator: asks its questions one after the other over the title screen, installs a
// printer description and writes QVL.CFG for the melody viewer.
#include <cstdint>

#include "gra/gra.h"
#include "konfigurator/cfg.h"
#include "konfigurator/dialoge.h"
#include "konfigurator/drucker.h"
#include "konfigurator/usage.h"
#include "konfigurator/zustand.h"
#include "pc/clock.h"
#include "pc/command_line.h"
#include "pc/machine.h"

int TastaturZeichen = -1;

namespace {

void titelbild() {
    GrInit();
    GrInitMouse();
    // From the local time of day: under the virtual clock one PC_TIME gives one order of
    // window places, whatever the host's time zone.
    int stunde = 0, minute = 0, sekunde = 0;
    pc::local_time(stunde, minute, sekunde);
    zufall_saeen(static_cast<unsigned long>(stunde * 3600 + minute * 60 + sekunde));
    maxx = gx;
    maxy = gy;
    halbx = maxx / 2;
    halby = maxy / 2;
    Textfarbe = IstHercules() ? 0 : 1;
    GrRahmen(0, 0, maxx, maxy);
    GrCenterTextBxy(halbx, 40, "Der QVL--Kroki--Konfigurator", 1);
    GrCenterText6x12xy(halbx, 80, Rechtehinweis, 1, 0);
}

// A setting keeps its value unless the answer is above 0.
void setze(int16_t& einstellung, int antwort) {
    if (antwort > 0) einstellung = static_cast<int16_t>(antwort);
}

}  // namespace

int main(int argc, char** argv) {
    pc::take_no_arguments(argc, argv, KONFIGURATOR_USAGE);
    pc::boot("konfigurator");
    titelbild();
    // Closing the window leaves the program as the quit question does: nothing is written.
    pc::set_close_handler(beenden);
    GrMouseOn();
    setze(Graphikkarte, frage("Welche Graphikkarte haben Sie?", "VGA-Farbe", "VGA-Mono", "andere"));
    setze(Druckertyp, frage("W\x84hlen Sie Ihren Drucker:", "Laser/Ink", "24-Nadler", "anderen"));
    if (Druckertyp == 1)
        setze(Aufloesung, frage("In welcher Aufl\x94sung soll gedruckt werden?", "75 Dpi", "100 dPi", "150 dpI"));
    else
        druckerwahl();
    setze(Tonausgabe, frage("Tonausgabe soll erfolgen auf:", "PC-Lautsp.", "MPU-IPC", "AdLib"));
    setze(Systeme, frage("Wieviel Melodiesysteme pro Bildschirm?", "Vier", "F\x81nf", "Sechs"));
    setze(Systemabstand, frage("Abstande der Systeme zu einander:", "Klein", "Normal", "Gro\xE1"));
    setze(LinkerRand, wertfrage("W\x84hlen Sie den linken Rand", LinkerRand, 240, 15, 5));
    setze(RechterRand, wertfrage("W\x84hlen Sie den rechten Rand", RechterRand, 240, 15, 5));
    schreibecfg();
    GrMouseOff();
    GrClose();
    return 0;
}
