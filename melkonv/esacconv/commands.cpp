// esacconv's commands: the title list, the dump of one compiled song, and the writers that
// convert songs into files.
#include "melkonv/esacconv/commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "melkonv/core/melcore.h"
#include "melkonv/esacconv/text.h"
#include "melkonv/esacconv/target.h"

namespace {

std::string no_head(const std::string&) { return ""; }
std::string abc_head(const std::string&) { return ABC_VERSION_LINE; }
// Each piece is named as its file would be, so the stream splits back into them.
void kern_piece(std::string& d) {
    char name[sizeof signatur];  // the name the song's file would have
    std::memcpy(name, signatur, sizeof name);
    ausgabename(name, sizeof name, ".krn");
    d += "!!!!SEGMENT: ";
    append_as_written(d, name);
    d += '\n';
    kern_text(d);
}
void abc_piece(std::string& d) {
    d += '\n';
    abc_tune(d);
}

const Stream KERN_STREAM{no_head, kern_piece, ""};
const Stream ABC_STREAM{abc_head, abc_piece, ""};  // a tune book
const Stream MEI_STREAM{mei_corpus_head, mei_element, MEI_CORPUS_END};  // titled by the file name

const Schreibart SCHREIBARTEN[] = {
    {"mid", midiconv, MIDI_GESCHRIEBEN, true, Reading::melkonv, false, nullptr},
    {"tex", mtexconvert, TEX_GESCHRIEBEN, false, Reading::melkonv, true, nullptr},
    {"kern", kernconvert, KERN_GESCHRIEBEN, false, Reading::plain, false, &KERN_STREAM},
    {"xml", xmlconvert, XML_GESCHRIEBEN, false, Reading::plain, false, nullptr},
    {"abc", abcconvert, ABC_WRITTEN, false, Reading::plain, false, &ABC_STREAM},
    {"mei", meiconvert, MEI_WRITTEN, false, Reading::plain, false, &MEI_STREAM},
};

Collection offen;  // the collection of the command

// How many songs the file has for a reading: melkonv's count, or the plain reading's.
int lieder(Reading r) { return r == Reading::melkonv ? maxmel : static_cast<int>(offen.songs.size()); }

// Loads song n by the reading and tells on standard error what that reading loses or changes.
void lade(const std::string& datei, int n, Reading r, bool gedruckt) {
    const std::vector<Variant> v = r == Reading::melkonv ? load_melkonv_song(offen, n)
                                                         : load_as(offen, offen.songs[static_cast<size_t>(n - 1)], r);
    for (const std::string& w : warnings(v, r, gedruckt)) meldung(song_label(datei, melno, signatur) + ": " + w);
}

std::string zahl(long n) { return std::to_string(n); }

// Opens the collection the way the front end does; false (with a message) when it holds no titles.
bool sammlung(const std::string& datei, const std::string& pfad, Reading r) {
    if (pfad.size() >= sizeof dateiname) {
        meldung(datei + ": file name too long");
        return false;
    }
    std::snprintf(dateiname, sizeof dateiname, "%s", pfad.c_str());
    const bool gelesen = read_collection(pfad, offen);
    if (gelesen && r == Reading::melkonv) take_titles(dateiname, offen.text);  // the title list, from the bytes read
    if (gelesen && lieder(r) > 0) {
        for (const std::string& w : file_warnings(offen, r)) meldung(datei + ": " + w);
        return true;
    }
    // Only plain files reach this point, so opening one again cannot block.
    if (FILE* f = std::fopen(dateiname, "rb")) {
        std::fclose(f);
        meldung(datei + ": no titles (CUT[ records) found");
    } else {
        meldung(datei + ": cannot be read: " + std::strerror(errno));
    }
    return false;
}

void bis_zeilenende(const char* text) { text_aus(text, std::strcspn(text, "\n")); }

// A MIDI file carries one meter, and 4/4 for a song in free meter.
void taktwarnung(const std::string& bezeichnung) {
    const auto takt = [](int z, int n) { return zahl(z) + "/" + zahl(n); };
    if (tz3 != 0)
        meldung(bezeichnung + ": meters " + takt(taktzae, taktnen) + ", " + takt(tz2, tn2) + " and " + takt(tz3, tn3) +
                " given, only " + takt(taktzae, taktnen) + " written");
    else if (tz2 != 0)
        meldung(bezeichnung + ": meters " + takt(taktzae, taktnen) + " and " + takt(tz2, tn2) + " given, only " +
                takt(taktzae, taktnen) + " written");
    else if (taktfrei)
        meldung(bezeichnung + ": free meter, written as 4/4");
}

// Every number must name a song of the file before anything is written.
bool nummern_pruefen(const std::string& datei, const std::vector<long>& nummern, Reading r) {
    const int anzahl = lieder(r);
    for (long n : nummern) {
        if (n >= 1 && n <= anzahl) continue;
        meldung("no song " + zahl(n) + ": " + datei + " has " + zahl(anzahl) + (anzahl == 1 ? " song" : " songs"));
        return false;
    }
    return true;
}

}  // namespace

bool write_loaded_song(const Schreibart& art, const std::string& datei, bool name_ausgeben) {
    const std::string kennung = signatur;
    const std::string bezeichnung = lied_text(datei, melno) + " (" + kennung + ")";
    if (art.taktwarnungen) taktwarnung(bezeichnung);
    errno = 0;
    const int16_t r = art.schreibe();
    const std::string name = wie_geschrieben(signatur);
    if (r == art.geschrieben || (art.schreibe == mtexconvert && r == TEX_MAKRO_NICHT_ERSTELLT)) {
        if (name_ausgeben) roh_aus(name + "\n");
        geschrieben(datei, melno, kennung, signatur);
        if (r == art.geschrieben) return true;
        const std::string grund = warum_nicht("MELMACRO.TEX");
        meldung(bezeichnung + ": cannot write MELMACRO.TEX" + (grund.empty() ? "" : ": " + grund));
        return false;
    }
    if (art.schreibe == midiconv && r == MIDI_TAKTART) {
        meldung(lied_text(datei, melno) + ": meter " + zahl(taktzae) + "/" + zahl(taktnen) +
                " cannot be written as MIDI, " + name + " not written");
    } else {
        const std::string grund = warum_nicht(signatur);
        meldung(bezeichnung + ": cannot write " + name + (grund.empty() ? "" : ": " + grund));
    }
    return false;
}

namespace {

// One song into its file; false when it could not be written.
bool ein_lied(const Schreibart& art, const std::string& datei, int32_t nummer) {
    try {
        lade(datei, nummer, art.lesart, art.gedruckt);
        return write_loaded_song(art, datei, true);
    } catch (const std::bad_alloc&) {
        // A song too large for the memory there is: the run goes on with the next one.
        meldung(lied_text(datei, nummer) + ": not enough memory to convert it, nothing written for it");
        return false;
    }
}

}  // namespace

// A collection must be a plain file: a FIFO would block the reader, a device such as
// /dev/zero would feed it for ever, a folder holds no songs.
bool eingabe_pruefen(const std::string& datei) {
    struct stat st;
    if (stat(datei.c_str(), &st) != 0) {
        meldung(datei + ": cannot be read: " + std::strerror(errno));
        return false;
    }
    const char* art = keine_datei(datei);
    if (art) meldung(datei + ": is " + art + ", not a collection file");
    return art == nullptr;
}

const Schreibart* schreibart(const std::string& befehl) {
    for (const Schreibart& a : SCHREIBARTEN)
        if (befehl == a.befehl) return &a;
    return nullptr;
}

int liste(const std::string& datei, bool lang) {
    if (!sammlung(datei, datei, Reading::melkonv)) return FEHLER;
    if (!lang) {
        text_aus(titelliste(), std::strlen(titelliste()));
        return OK;
    }
    std::string zeile;  // its room kept from song to song
    for (int i = 1; i <= maxmel; ++i) {
        lade(datei, i, Reading::melkonv, false);
        zeile = zahl(i);
        zeile += '\t';
        append_text(zeile, signatur);
        zeile += '\t';
        append_text(zeile, titeltext(i));
        zeile += '\n';
        roh_aus(zeile);
    }
    return OK;
}

int dump(const std::string& datei, int32_t n) {
    if (!sammlung(datei, datei, Reading::melkonv)) return FEHLER;
    if (n >= 1 && n <= maxmel) lade(datei, n, Reading::melkonv, true);
    else holenaechste(n);
    char zeile[200];
    const auto aus = [&](const char* format, auto... werte) {
        std::snprintf(zeile, sizeof zeile, format, werte...);
        roh_aus(zeile, std::strlen(zeile));
    };
    aus("melno\t%d\ncut\t", melno);
    bis_zeilenende(cut);
    roh_aus("\nkey\t");
    bis_zeilenende(key);
    roh_aus("\nsignatur\t");
    text_aus(signatur, std::strlen(signatur));
    aus("\nklmet\t%d\ntonart\t", EsACklmet);
    text_aus(EsACTonArt, std::strlen(EsACTonArt));
    aus("\ngrundton\t%d\nmoll\t%d\n", EsACGrundTon, EsACMoll);
    aus("meter\t%d\t%d\t%d\t%d\t%d\t%d\t%d\n", taktzae, taktnen, taktfrei, tz2, tn2, tz3, tn3);
    for (int i = 0;; ++i) {  // up to and including the end marker the compiler always writes
        const EsACnoten& e = melo[i];
        aus("%d\t", i);
        text_aus(e.esac, std::strlen(e.esac));
        aus("\t%d\t%d\t%d\t%d\t%d\n", e.hoehe, e.lang, e.freq, e.alterat, e.ypos);
        if (e.hoehe == HOEHE_ENDE) break;
    }
    return OK;
}

std::string stream_commands() {
    std::vector<std::string> namen;
    for (const Schreibart& a : SCHREIBARTEN)
        if (a.stream) namen.push_back(a.befehl);
    std::string d;
    for (size_t i = 0; i < namen.size(); ++i) d += (i == 0 ? "" : i + 1 == namen.size() ? " and " : ", ") + namen[i];
    return d;
}

int strom(const Schreibart& art, const std::string& datei) {
    if (!sammlung(datei, datei, Reading::plain)) return FEHLER;
    // The pieces go out in large writes; on a terminal, each as it is done.
    const size_t schub = isatty(STDOUT_FILENO) ? 0 : size_t{1} << 16;
    std::string d = art.stream->head(datei);
    for (int i = 1; i <= lieder(Reading::plain); ++i) {
        lade(datei, i, Reading::plain, false);
        art.stream->piece(d);
        if (d.size() >= schub) {
            roh_aus(d);
            d.clear();
        }
    }
    d += art.stream->end;
    roh_aus(d);
    return OK;
}

int schreiben(const Schreibart& art, const std::vector<std::string>& dateien, const std::vector<std::string>& pfade,
              const std::vector<long>& nummern) {
    int ergebnis = OK;
    // The files are written as "Alle" writes them, with the single conversion's warnings
    // told on standard error.
    MsgFlag = 1;
    for (size_t d = 0; d < dateien.size(); ++d) {
        const std::string& datei = dateien[d];
        if (!sammlung(datei, pfade[d], art.lesart)) {
            ergebnis = FEHLER;
            continue;
        }
        if (!nummern_pruefen(datei, nummern, art.lesart)) return FEHLER;
        if (nummern.empty()) {
            for (int i = 1; i <= lieder(art.lesart); ++i)
                if (!ein_lied(art, datei, static_cast<int32_t>(i)) && ergebnis == OK) ergebnis = NICHT_ALLE;
        }
        for (long n : nummern)
            if (!ein_lied(art, datei, static_cast<int32_t>(n)) && ergebnis == OK) ergebnis = NICHT_ALLE;
    }
    MsgFlag = 0;
    return ergebnis;
}
