// Printer descriptions (*.PRT): the needle printer settings read from a text file.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "gra/gra.h"
#include "pc/dos/dos.h"
#include "pc/dos/dos_text.h"

namespace {

constexpr int STUECK = 99;  // a line is read in pieces of at most 98 characters
constexpr int FOLGE = 10;   // a byte list holds at most nine bytes and its closing 0
const char MARKE[] = "----------";

enum Ergebnis { GELESEN = 0, NICHT_GEOEFFNET = 1, UNVOLLSTAENDIG = 2 };

// A signed decimal number as a 16-bit run-time library reads it: leading blanks skipped,
// stopping at the first character that cannot belong to it, no digits 0, wrapping at 16 bits.
int16_t Zahl(const char* p) {
    while (*p == ' ' || *p == '\t') ++p;
    const bool minus = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    uint16_t wert = 0;
    for (; *p >= '0' && *p <= '9'; ++p) wert = static_cast<uint16_t>(wert * 10u + unsigned(*p - '0'));
    return static_cast<int16_t>(minus ? static_cast<uint16_t>(0u - wert) : wert);
}

// The byte list after the colon into `folge`; false when it holds more than nine bytes
// (the first nine are kept). A list whose first number gives 0 leaves `folge` as it was.
bool Folge(const char* p, char folge[FOLGE]) {
    for (int n = 0;; ++n) {
        const uint8_t byte = static_cast<uint8_t>(Zahl(p));
        if (byte == 0) return true;
        if (n == FOLGE - 1) return false;
        folge[n] = static_cast<char>(byte);
        folge[n + 1] = '\0';
        p = std::strchr(p, ',');
        if (!p) return true;
        ++p;
    }
}

// Settings a needle printout can be made with: a head of 8, 16 or 24 needles, 1 to 4 of them
// a pixel, no negative count, and a band of the whole screen's width whose column count
// fits the two bytes it is sent in.
bool Druckbar(const int16_t (&z)[5]) {
    const int ph = z[0], pv = z[1], nib = z[2], rlip = z[3], dpp = z[4];
    if (nib != 8 && nib != 16 && nib != 24) return false;
    if (pv < 1 || pv > 4 || ph < 0 || rlip < 0 || dpp < 0) return false;
    return 640L * ph + rlip <= 0xFFFF;
}

}  // namespace

int ladedrucker(const char* dn) {
    FILE* f = pc::dos_fopen(dn, "rb");
    if (!f) return NICHT_GEOEFFNET;
    char zeile[STUECK];
    bool marke = false;
    while (!marke && pc::dos_fgets(zeile, STUECK, f)) marke = std::strstr(zeile, MARKE) != nullptr;

    // The description is read whole first and taken only when it is complete and can
    // print: a part of one, mixed with the settings before, is no printer at all.
    int16_t* const zahlen[] = {&DrNpPH, &DrNpPV, &DrNiB, &DrRLiP, &DrDpP};
    char* const folgen[] = {DrKleinAbstand, DrInitDruck, DrZeilenAbstand, DrGraphDruck};
    int16_t neue_zahlen[5];
    char neue_folgen[4][FOLGE];
    for (int i = 0; i < 4; ++i) std::memcpy(neue_folgen[i], folgen[i], FOLGE);
    int ergebnis = marke ? GELESEN : UNVOLLSTAENDIG;
    for (int i = 0; ergebnis == GELESEN && i < 9; ++i) {
        const char* doppelpunkt = pc::dos_fgets(zeile, STUECK, f) ? std::strchr(zeile, ':') : nullptr;
        if (!doppelpunkt) ergebnis = UNVOLLSTAENDIG;
        else if (i < 5) neue_zahlen[i] = Zahl(doppelpunkt + 1);
        else if (!Folge(doppelpunkt + 1, neue_folgen[i - 5])) ergebnis = UNVOLLSTAENDIG;
    }
    std::fclose(f);
    if (ergebnis != GELESEN || !Druckbar(neue_zahlen)) return UNVOLLSTAENDIG;
    for (int i = 0; i < 5; ++i) *zahlen[i] = neue_zahlen[i];
    for (int i = 0; i < 4; ++i) std::memcpy(folgen[i], neue_folgen[i], FOLGE);
    return GELESEN;
}
