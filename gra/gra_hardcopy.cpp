// Screen hardcopy to the printer device: PCL raster rows for laser and ink-jet printers,
// ESC/P bit-image bands for needle printers. Colour 0 is white, every other colour black.
#include <cstdint>
#include <cstdio>

#include "gra/gra.h"
#include "gra/gra_internal.h"
#include "pc/dos/heap.h"
#include "pc/dos/prn.h"
#include "pc/hw/keyboard.h"
#include "pc/hw/vga.h"

namespace {

constexpr int ESC = 27;

struct LaserStufe {
    const char* befehl;  // the resolution command after ESC
    int z;               // zero bytes on each side of a raster row
};
constexpr LaserStufe LASER_STUFEN[] = {{"*t75R", 5}, {"*t100R", 10}, {"*t150R", 15}, {"*t300R", 30}};

// Bytes of a zero-terminated control sequence, without the 0.
void Senden(FILE* prn, const char* folge) {
    for (; *folge; ++folge) std::fputc(static_cast<uint8_t>(*folge), prn);
}

// Between two rows, bands or strikes: a waiting key is read (an extended key whole) and, when it is
// Esc, the user is asked whether to stop. True when the job is to end now.
bool Abbrechen() {
    if (!pc::kbhit()) return false;
    const int ch = pc::getch();
    if (ch == 0) pc::getch();
    if (ch != ESC) return false;
    GrMouseOn();
    if (GrEntscheidung(20, 20, "Really want to cancel printjob???", "Yes", "No") == 1) return true;
    GrMouseOff();
    return false;
}

// Ends a job: what is still buffered goes to the printer and on to where it prints. A job
// that ran to its end but did not arrive there says so (the printer has said why).
int Ende(int ergebnis) {
    const bool angekommen = pc::end_printout();
    return ergebnis == 0 && !angekommen ? DRUCKER_FEHLER : ergebnis;
}

// A screen strip kept for the time of a laser printout; without memory for it, it is
// cleared to the background at the end instead of put back.
struct Streifen {
    int x1, y1, x2, y2;
    void* bild = nullptr;

    void sichern() {
        const unsigned groesse = GrImageSize(x1, y1, x2, y2);
        if (groesse == 0xFFFF) return;  // more than one block can hold
        bild = pc::farmalloc(groesse);
        if (bild) GrGetImage(x1, y1, x2, y2, bild);
    }
    void zurueck() {
        if (bild) GrPutImage(x1, y1, bild, 0);
        else GrClearArea(x1, y1, x2, y2);
        pc::farfree(bild);
        bild = nullptr;
    }
};

}  // namespace

uint8_t gra::Achtel(int x, int y, bool weiss) {
    uint8_t byte = 0;
    for (int b = 0; b < 8; ++b)
        if ((GrGet(x + b, y) == 0) == weiss) byte |= static_cast<uint8_t>(0x80 >> b);
    return byte;
}

void setzelaserdpi(int a) { laserdpi = a; }

int laserdrucke(int x1, int y1, int x2, int y2) {
    FILE* prn = pc::stdprn();
    // A code outside the table prints at 100 dpi.
    const LaserStufe& stufe = LASER_STUFEN[laserdpi >= 0 && laserdpi <= 3 ? laserdpi : 1];
    GrMouseOff();
    std::fprintf(prn, "%c%s", ESC, stufe.befehl);
    const int d = (x2 - x1) / 8;

    // The strip right of the rectangle stays white while it is printed.
    Streifen links{x1, y1, x1 + 4, y2};
    links.sichern();
    const int rand = pc::getmaxx();
    const bool rechts_da = x2 <= rand;
    Streifen rechts{x2, y1, x2 + 23 <= rand ? x2 + 23 : rand, y2};
    if (rechts_da) {
        rechts.sichern();
        GrClearArea(rechts.x1, rechts.y1, rechts.x2, rechts.y2);
    }

    for (int y = y1; y < y2; ++y) {
        std::fprintf(prn, "%c*b%uW", ESC, static_cast<unsigned>(static_cast<uint16_t>(d + stufe.z + 4)));
        for (int i = 0; i < stufe.z; ++i) std::fputc(0, prn);
        for (int i = 0; i < d; ++i) {
            const uint8_t byte = gra::Achtel(x1 + 8 * i, y, false);
            std::fputc(byte == 26 ? 18 : byte, prn);
        }
        for (int i = 0; i < 8 + stufe.z; ++i) std::fputc(0, prn);
        pc::line(x1, y, x1 + 3, y);
        if (Abbrechen()) {
            pc::farfree(links.bild);
            pc::farfree(rechts.bild);
            return Ende(1);
        }
    }
    std::fputc(0, prn);
    std::fprintf(prn, "%c*rB", ESC);
    links.zurueck();
    if (rechts_da) rechts.zurueck();
    GrMouseOn();
    return Ende(0);
}

void laserseiteraus() {
    FILE* prn = pc::stdprn();
    std::fputc(12, prn);
    Ende(0);
}

int wievielnadeln() { return DrNpPV != 0 ? DrNiB / DrNpPV : 0; }

namespace {

// The column bytes of pixel column x in the band of n rows from row y, as the print head
// takes them (top needles first), into `bytes`; their number.
int Spalte(int x, int y, int n, uint8_t bytes[3]) {
    const int v = DrNpPV;
    uint32_t wort = 0;
    if (v >= 1 && v <= 4)
        for (int k = 0; k < n; ++k) {
            if (GrGet(x, y + k) == 0) continue;
            const int i = n - 1 - k;
            for (int j = 0; j < v; ++j)
                if (i * v + j < 24) wort |= 1u << (i * v + j);
        }
    uint8_t teile[3] = {static_cast<uint8_t>(wort >> 16), static_cast<uint8_t>(wort >> 8),
                        static_cast<uint8_t>(wort)};
    if (v == 1)
        for (uint8_t& t : teile)
            if (t == 26) t = 24;
    const int anzahl = DrNiB == 8 ? 1 : DrNiB == 16 ? 2 : DrNiB == 24 ? 3 : 0;
    for (int i = 0; i < anzahl; ++i) bytes[i] = teile[3 - anzahl + i];
    return anzahl;
}

}  // namespace

int nadeldruck(int x1, int y1, int x2, int y2) {
    // Settings without a band of at least one row (no usable needle count) print nothing:
    // a band for every screen row would feed blank paper by the yard.
    const int n = wievielnadeln();
    if (n < 1) return 0;
    FILE* prn = pc::stdprn();
    Senden(prn, DrInitDruck);
    Senden(prn, DrZeilenAbstand);
    const uint16_t m = static_cast<uint16_t>((x2 - x1) * DrNpPH + DrRLiP);
    const int leer = 1 + (DrNiB > 8) + (DrNiB > 16);
    GrMouseOff();
    for (int y = y1; y < y2; y += n) {
        if (y > 1) pc::line(x1, y - 1, x1 + 6, y - 1);
        for (int schlag = 0; schlag < DrDpP + 1; ++schlag) {
            Senden(prn, DrGraphDruck);
            std::fputc(m & 0xFF, prn);
            std::fputc(m >> 8, prn);
            for (int i = 0; i < DrRLiP * leer; ++i) std::fputc(0, prn);
            for (int x = x1; x < x2; ++x) {
                uint8_t bytes[3];
                const int anzahl = Spalte(x, y, n, bytes);
                for (int w = 0; w < DrNpPH; ++w) std::fwrite(bytes, 1, anzahl, prn);
            }
            if (DrDpP != 0) {
                Senden(prn, DrKleinAbstand);
                std::fputc(13, prn);
            }
            // Many strikes make a long band: Esc is heard between them too.
            if (schlag < DrDpP && Abbrechen()) return Ende(1);
        }
        Senden(prn, DrZeilenAbstand);
        std::fputc(10, prn);
        if (Abbrechen()) return Ende(1);
    }
    GrMouseOn();
    return Ende(0);
}

int nlqdrucke24(int x1, int y1, int x2, int y2) { return nadeldruck(x1, y1, x2, y2); }
