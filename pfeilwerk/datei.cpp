// *.CUR files: the pointer stored under a name the user types, and loaded from one the
// user chooses. A file is written whole or not at all; a failure is shown, never passed over.
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "gra/gra.h"
#include "pc/dos/dos.h"
#include "pc/dos/whole_file.h"
#include "pfeilwerk/pfeilwerk.h"

namespace {

// The header line of every file written here; the reader skips everything up to the 1Ah.
constexpr char KOPFZEILE[] = "Mauszeiger aus pfeilwerk, Melodiar (frei) 2026";

void meldung(const char* format, const char* name) {
    char text[160];
    std::snprintf(text, sizeof text, format, name);
    GrTextFenster(120, 120, text);
}

// DOS cannot create a name with wildcards (the empty input gives "*.*").
bool schreibbar(const char* name) { return name[0] != '\0' && !std::strpbrk(name, "*?"); }

// The proposal's ".CUR" stands behind what is typed, so a name typed with its extension
// (HAND.CUR) would carry it twice; it keeps the one typed.
void eine_endung(char* name) {
    const size_t n = std::strlen(name);
    if (n >= 8 && strcasecmp(name + n - 8, ".CUR.CUR") == 0) name[n - 4] = '\0';
}

bool schreiben(FILE* f) {
    // Lines end as a DOS text file's do.
    bool gut = std::fprintf(f, "%s\r\n\x1A", KOPFZEILE) > 0;
    for (int i = 0; i < 32 && gut; ++i) gut = std::fprintf(f, "%u\r\n", unsigned(cursor[i])) > 0;
    return gut && std::fprintf(f, "%u\r\n%u\r\n", unsigned(hsx), unsigned(hsy)) > 0;
}

}  // namespace

void speichere() {
    char name[80] = ".CUR";
    if (!GrInputText(10, 10, name, "Dateiname: ")) return;
    eine_endung(name);
    if (!schreibbar(name) || !pc::write_whole_file(pc::host_path(name), schreiben))
        meldung("Die Datei %s\nkonnte nicht geschrieben werden!", name);
}

void lade() {
    char name[80] = "*.CUR";
    GrWaehleDatei(20, 20, name);
    if (!name[0]) return;  // cancelled
    CursorShape form;
    switch (GrLiesMouseCursor(form, name)) {
    case 1:
        std::memcpy(cursor, form, sizeof cursor);
        hsx = form[32];
        hsy = form[33];
        break;
    case 0:
        meldung("Die Datei %s\nkonnte nicht ge\x94" "ffnet werden!", name);
        break;
    default:
        meldung("Die Datei %s\nenth\x84lt keinen Mauszeiger!", name);
        break;
    }
}
