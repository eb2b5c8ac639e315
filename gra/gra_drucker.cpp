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

}  // namespace

int ladedrucker(const char* dn) {
    FILE* f = pc::dos_fopen(dn, "rb");
    if (!f) return NICHT_GEOEFFNET;
    char zeile[STUECK];
    bool marke = false;
    while (!marke && pc::dos_fgets(zeile, STUECK, f)) marke = std::strstr(zeile, MARKE) != nullptr;

    int16_t* const zahlen[] = {&DrNpPH, &DrNpPV, &DrNiB, &DrRLiP, &DrDpP};
    char* const folgen[] = {DrKleinAbstand, DrInitDruck, DrZeilenAbstand, DrGraphDruck};
    int ergebnis = marke ? GELESEN : UNVOLLSTAENDIG;
    for (int i = 0; ergebnis == GELESEN && i < 9; ++i) {
        const char* doppelpunkt = pc::dos_fgets(zeile, STUECK, f) ? std::strchr(zeile, ':') : nullptr;
        if (!doppelpunkt) ergebnis = UNVOLLSTAENDIG;
        else if (i < 5) *zahlen[i] = Zahl(doppelpunkt + 1);
        else if (!Folge(doppelpunkt + 1, folgen[i - 5])) ergebnis = UNVOLLSTAENDIG;
    }
    std::fclose(f);
    return ergebnis;
}
