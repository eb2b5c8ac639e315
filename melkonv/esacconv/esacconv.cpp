// esacconv: the converter core as a batch tool, for whole collections without a screen.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "melkonv/core/melcore.h"
#include "pc/dos/dos.h"

namespace {

constexpr int OK = 0;
constexpr int NICHT_ALLE = 1;  // some song could not be written
constexpr int FEHLER = 2;      // usage, or a file without titles

const char HILFE[] =
    "usage: esacconv list FILE\n"
    "       esacconv dump FILE N\n"
    "       esacconv mid FILE [N ...] [--tempo T]\n"
    "       esacconv tex FILE N\n"
    "       esacconv --help\n"
    "\n"
    "Converts songs of an EsAC collection file (*.QVL) with the converter of melkonv,\n"
    "without a screen. Songs are numbered from 1 in the order of their CUT[ records.\n"
    "\n"
    "  list  prints the title list: every title, cut to 23 characters, on its own line.\n"
    "  dump  loads song N and prints its key fields and compiled notes, tab-separated:\n"
    "        melno, cut, key, signatur, klmet, tonart, grundton, moll as NAME<TAB>value;\n"
    "        then meter<TAB>taktzae<TAB>taktnen<TAB>taktfrei<TAB>tz2<TAB>tn2<TAB>tz3<TAB>tn3;\n"
    "        then index<TAB>esac<TAB>hoehe<TAB>lang<TAB>freq<TAB>alterat<TAB>ypos for every\n"
    "        entry up to and including the end marker.\n"
    "  mid   writes a Standard MIDI File (SIGNATURE.MID) into the current folder for every\n"
    "        song, or for the songs N given, in that order, and prints each written file's\n"
    "        name. Without numbers meter warnings are silenced, as when the converter\n"
    "        writes a whole collection; with numbers each warning is one line on standard\n"
    "        error. --tempo T sets quarter notes per minute, 40 to 300 (default 100).\n"
    "  tex   writes MELMACRO.TEX and the MTeX file SIGNATURE.TEX of song N into the\n"
    "        current folder and prints the song file's name.\n"
    "\n"
    "A number beyond the last song loads song 1; song 0 loads from the first line of the\n"
    "file. Messages go to standard error.\n"
    "Exit status: 0 success; 1 some song could not be written; 2 wrong usage, or the\n"
    "file cannot be read or holds no titles.\n";

int falsch(const char* was) {
    std::fprintf(stderr, "esacconv: %s\nTry 'esacconv --help'.\n", was);
    return FEHLER;
}

// A message of the converter as one line on standard error.
void meldung_zeile(int16_t, int16_t, const char* text) {
    std::string zeile;
    for (const char* p = text; *p; ++p) {
        char c = *p == '\n' ? ' ' : *p;
        if (c == ' ' && (zeile.empty() || zeile.back() == ' ')) continue;
        zeile += c;
    }
    while (!zeile.empty() && zeile.back() == ' ') zeile.pop_back();
    std::fprintf(stderr, "esacconv: song %d: %s\n", melno, zeile.c_str());
}

bool zahl(const char* text, long min, long max, long& wert) {
    if (!*text) return false;
    char* ende;
    errno = 0;
    wert = std::strtol(text, &ende, 10);
    return *ende == '\0' && errno == 0 && wert >= min && wert <= max && (*text >= '0' && *text <= '9');
}

void ausgabe(const char* text, size_t n) { std::fwrite(text, 1, n, stdout); }

void ausgabe(const char* text) { ausgabe(text, std::strlen(text)); }

// Opens the collection the way the front end does; false (with a message) when it holds no titles.
bool sammlung(const char* datei) {
    std::snprintf(dateiname, sizeof dateiname, "%s", datei);
    if (std::strlen(datei) >= sizeof dateiname) {
        std::fprintf(stderr, "esacconv: %s: file name too long\n", datei);
        return false;
    }
    if (holetitel(dateiname) > 0) return true;
    // Opened as the reader opens it, so a folder is reported as unreadable, not as empty.
    if (FILE* f = pc::host_fopen(dateiname, "rb")) {
        std::fclose(f);
        std::fprintf(stderr, "esacconv: %s: no titles (CUT[ records) found\n", datei);
    } else {
        std::fprintf(stderr, "esacconv: %s: cannot be read: %s\n", datei, std::strerror(errno));
    }
    return false;
}

int liste(const char* datei) {
    if (!sammlung(datei)) return FEHLER;
    ausgabe(titelliste());
    return OK;
}

void bis_zeilenende(const char* text) {
    const char* e = std::strchr(text, '\n');
    ausgabe(text, e ? static_cast<size_t>(e - text) : std::strlen(text));
}

int dump(const char* datei, int32_t n) {
    if (!sammlung(datei)) return FEHLER;
    holenaechste(n);
    std::printf("melno\t%d\n", melno);
    ausgabe("cut\t");
    bis_zeilenende(cut);
    ausgabe("\nkey\t");
    bis_zeilenende(key);
    ausgabe("\nsignatur\t");
    ausgabe(signatur);
    std::printf("\nklmet\t%d\n", EsACklmet);
    ausgabe("tonart\t");
    ausgabe(EsACTonArt);
    std::printf("\ngrundton\t%d\nmoll\t%d\n", EsACGrundTon, EsACMoll);
    std::printf("meter\t%d\t%d\t%d\t%d\t%d\t%d\t%d\n", taktzae, taktnen, taktfrei, tz2, tn2, tz3, tn3);
    for (size_t i = 0; i < melo.size(); ++i) {
        const EsACnoten& e = melo[i];
        std::printf("%zu\t", i);
        ausgabe(e.esac);
        std::printf("\t%d\t%d\t%d\t%d\t%d\n", e.hoehe, e.lang, e.freq, e.alterat, e.ypos);
        if (e.hoehe == HOEHE_ENDE) break;
    }
    return OK;
}

int mid(const char* datei, const std::vector<int32_t>& nummern, uint16_t tempo) {
    FFreq = tempo;
    Freq = static_cast<uint16_t>(FFreq * 24 / 60);
    if (!sammlung(datei)) return FEHLER;
    std::vector<int32_t> lieder = nummern;
    if (lieder.empty())
        for (int32_t i = 1; i <= maxmel; ++i) lieder.push_back(i);
    // The files are written as "Alle" writes them; songs asked for by number also tell
    // what the single conversion would have warned.
    MsgFlag = 1;
    int ergebnis = OK;
    for (int32_t nummer : lieder) {
        holenaechste(nummer);
        char warnung[200];
        int16_t x, y;
        if (!nummern.empty() && midi_taktwarnung(warnung, sizeof warnung, x, y)) meldung_zeile(x, y, warnung);
        const int16_t r = midiconv();
        if (r == MIDI_GESCHRIEBEN) {
            ausgabe(signatur);
            ausgabe("\n");
            continue;
        }
        ergebnis = NICHT_ALLE;
        if (r == MIDI_TAKTART)
            std::fprintf(stderr, "esacconv: song %d: meter %d/%d cannot be written as MIDI, %s not written\n",
                         melno, taktzae, taktnen, signatur);
    }
    MsgFlag = 0;
    return ergebnis;
}

int tex(const char* datei, int32_t n) {
    if (!sammlung(datei)) return FEHLER;
    holenaechste(n);
    if (mtexconvert() != TEX_GESCHRIEBEN) return NICHT_ALLE;
    ausgabe(signatur);
    ausgabe("\n");
    return OK;
}

}  // namespace

int main(int argc, char** argv) {
    std::strcpy(signatur, "LEER");
    std::strcpy(uli, "*.qvl   ");
    std::strcpy(cut, "LEER-DATEI");
    FFreq = 100;
    Freq = static_cast<uint16_t>(FFreq * 24 / 60);
    anzeige_meldung = meldung_zeile;

    std::vector<const char*> args(argv + 1, argv + argc);
    for (const char* a : args) {
        if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
            ausgabe(HILFE);
            return OK;
        }
    }
    if (args.empty()) return falsch("no command given");
    const std::string befehl = args[0];
    if (befehl != "list" && befehl != "dump" && befehl != "mid" && befehl != "tex")
        return falsch(("unknown command '" + befehl + "'").c_str());

    long tempo = 100;
    std::vector<const char*> rest;
    for (size_t i = 1; i < args.size(); ++i) {
        const char* a = args[i];
        const char* wert = nullptr;
        if (std::strcmp(a, "--tempo") == 0) {
            if (++i == args.size()) return falsch("--tempo needs a value");
            wert = args[i];
        } else if (std::strncmp(a, "--tempo=", 8) == 0) {
            wert = a + 8;
        } else if (a[0] == '-' && a[1] != '\0') {
            return falsch((std::string("unknown option '") + a + "'").c_str());
        } else {
            rest.push_back(a);
            continue;
        }
        if (befehl != "mid") return falsch("--tempo belongs to the mid command");
        if (!zahl(wert, 40, 300, tempo)) return falsch("the tempo must be a number from 40 to 300");
    }
    if (rest.empty()) return falsch("no collection file given");
    std::vector<int32_t> nummern;
    for (size_t i = 1; i < rest.size(); ++i) {
        long n;
        if (!zahl(rest[i], 0, INT32_MAX, n))
            return falsch((std::string("not a song number: '") + rest[i] + "'").c_str());
        nummern.push_back(static_cast<int32_t>(n));
    }
    const char* datei = rest[0];
    if (befehl == "list") {
        if (!nummern.empty()) return falsch("list takes only a file");
        return liste(datei);
    }
    if (befehl == "mid") return mid(datei, nummern, static_cast<uint16_t>(tempo));
    if (nummern.size() != 1) return falsch((befehl + " takes a file and one song number").c_str());
    return befehl == "dump" ? dump(datei, nummern[0]) : tex(datei, nummern[0]);
}
