// The output folder of esacconv and the names its files take in it.
//
// The DOS programs treat names that differ only in letter case as one file, so a name is
// written over a file of the folder that has it in other letters, as the graphical
// program's "Alle" does; the batch tool lists the folder once per run instead of once per
// file, since a whole collection writes thousands of files into it.
#include "melkonv/esacconv/ziel.h"

#include <dirent.h>

#include <filesystem>
#include <map>
#include <system_error>

#include "melkonv/core/dateien.h"
#include "melkonv/esacconv/text.h"

namespace {

struct Schreiber {
    std::string datei, kennung;
    int nummer;
};

std::string ordner = ".";
std::map<std::string, std::string> namen;       // upper-case name -> the name in the folder
std::map<std::string, Schreiber> geschrieben_von;  // name in the folder -> the run's last song
bool gelesen = false;

std::string gross(const std::string& name) {
    std::string g = name;
    for (char& c : g)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return g;
}

void ordner_lesen() {
    gelesen = true;
    if (DIR* d = opendir(ordner.c_str())) {
        while (const dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            auto [platz, neu] = namen.emplace(gross(name), name);
            if (!neu && name < platz->second) platz->second = name;  // the first in host order, as DOS finds it
        }
        closedir(d);
    }
}

// The name as the folder has it: the same name, else one equal without regard to case.
std::string im_ordner(const char* name) {
    if (!gelesen) ordner_lesen();
    const std::string gesucht = name;
    const std::string& vorhanden = namen.emplace(gross(gesucht), gesucht).first->second;
    if (vorhanden != gesucht && std::filesystem::exists(ordner + "/" + gesucht)) return gesucht;
    return vorhanden;
}

std::string pfad_im_ordner(const char* name) { return ordner + "/" + im_ordner(name); }

std::string bezeichnung(const Schreiber& s) { return lied_text(s.datei, s.nummer) + " (" + s.kennung + ")"; }

}  // namespace

bool zielordner_setzen(const std::string& gewuenscht) {
    std::error_code fehler;
    std::filesystem::create_directories(gewuenscht, fehler);
    if (!std::filesystem::is_directory(gewuenscht)) {
        meldung(gewuenscht + ": " +
                (fehler ? fehler.message() : std::string("exists and is not a folder")) + ", nothing written");
        return false;
    }
    ordner = gewuenscht;
    zielpfad = pfad_im_ordner;
    return true;
}

void geschrieben(const std::string& datei, int nummer, const std::string& kennung, const char* name) {
    const std::string im = im_ordner(name);
    const Schreiber jetzt{datei, kennung, nummer};
    auto [platz, neu] = geschrieben_von.emplace(im, jetzt);
    if (neu) return;
    meldung(bezeichnung(platz->second) + " and " + bezeichnung(jetzt) + " both write " + im + ": " +
            lied_text(datei, nummer) + " is kept");
    platz->second = jetzt;
}
