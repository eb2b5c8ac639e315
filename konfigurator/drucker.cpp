// druckerwahl: the descriptions are listed by the first 23 characters of their first line,
// as many as fit the list (100 names, 2000 characters); entry n is the n-th name found.
#include "konfigurator/drucker.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "gra/gra.h"
#include "pc/dos/dos.h"
#include "pc/dos/dos_text.h"
#include "pc/dos/whole_file.h"

namespace {

constexpr int MAX_NAMEN = 100;
constexpr int LISTE = 2000;      // list text, terminator included
constexpr int TITEL = 24;        // first line: at most 23 characters
constexpr int STUECK = 100;      // the copy reads at most 99 characters at a time
constexpr const char ZIEL[] = "STANDARD.PRT";

struct Beschreibungen {
    char namen[MAX_NAMEN][13];
    int anzahl = 0;  // names in the list, in the order of the directory search
    char liste[LISTE] = "";
};

bool leer(const char* text) { return text[std::strspn(text, " \t\r\n")] == '\0'; }

// The list entry of a description: its first line with a line feed. A description whose
// first line shows nothing (empty, blanks, no line at all, a file that cannot be read) is
// listed by its file name, so that no row of a file looks like the empty entry after the
// last, and entry n still stands for the n-th name.
void titel_von(const char* name, char titel[TITEL + 1]) {
    titel[0] = '\0';
    if (FILE* f = pc::dos_fopen(name, "rb")) {
        if (!pc::dos_fgets(titel, TITEL, f)) titel[0] = '\0';
        std::fclose(f);
    }
    if (leer(titel)) std::snprintf(titel, TITEL, "%s", name);
    if (std::strchr(titel, '\n') == nullptr) std::strcat(titel, "\n");
}

void sammeln(Beschreibungen& b) {
    pc::ffblk eintrag;
    size_t laenge = 0;
    for (int gefunden = pc::findfirst("*.prt", &eintrag, 0); gefunden == 0 && b.anzahl < MAX_NAMEN;
         gefunden = pc::findnext(&eintrag)) {
        if (strcasecmp(eintrag.ff_name, ZIEL) == 0) continue;
        char titel[TITEL + 1];
        titel_von(eintrag.ff_name, titel);
        const size_t dazu = std::strlen(titel);
        if (laenge + dazu + 1 > sizeof b.liste) break;
        std::memcpy(b.liste + laenge, titel, dazu + 1);
        laenge += dazu;
        std::snprintf(b.namen[b.anzahl++], sizeof b.namen[0], "%s", eintrag.ff_name);
    }
}

// The chosen description, copied line by line as a DOS text file. An empty one (nothing
// before the end of the file or its end mark) is no description and is not installed.
bool kopieren(const char* name) {
    FILE* quelle = pc::dos_fopen(name, "rb");
    if (!quelle) return false;
    char zeile[STUECK];
    if (!pc::dos_fgets(zeile, STUECK, quelle)) {
        std::fclose(quelle);
        return false;
    }
    const bool gut = pc::write_whole_file(pc::host_path(ZIEL), [quelle, &zeile](FILE* ziel) {
        do
            if (!pc::dos_fputs(zeile, ziel)) return false;
        while (pc::dos_fgets(zeile, STUECK, quelle));
        return std::ferror(quelle) == 0;
    });
    std::fclose(quelle);
    return gut;
}

}  // namespace

void druckerwahl() {
    Beschreibungen b;
    sammeln(b);
    const int n = GrListe(30, 30, b.liste);
    // 0 is no choice, -1 no memory, and the empty entry after the last title no name.
    if (n < 1 || n > b.anzahl || !kopieren(b.namen[n - 1])) GrTextFenster(23, 20, "Operation fehlgeschlagen.");
}
