// The output folder of esacconv and the names its files take in it.
//
// The files are named through the software PC's DOS name lookup, as the graphical
// program's "Alle" names them: a name written over a file of the folder that has it in
// other letters (one file for DOS), a new name with code page 437 letters created in UTF-8,
// as every name is (also those that are no DOS names). The host path is absolute, so it
// names the file wherever the run goes.
#include "melkonv/esacconv/target.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unordered_map>

#include "melkonv/core/files.h"
#include "melkonv/esacconv/text.h"
#include "pc/cp437.h"
#include "pc/dos/dos.h"

namespace {

struct Schreiber {
    std::string datei, kennung;
    int nummer;
};

std::unordered_map<std::string, Schreiber> geschrieben_von;  // host name -> the run's last song that wrote it
std::string letzter_name, letzter_pfad;             // the name the last file was written under, and its path
std::string ordner_pfad;                            // the output folder, absolute

std::string bezeichnung(const Schreiber& s) { return lied_text(s.datei, s.nummer) + " (" + s.kennung + ")"; }

// A name with an extension longer than DOS allows (".musicxml") is no DOS file: it is
// written as it is, so names that differ in letter case stay two files. (The DOS layer
// would also give every such name of the folder an alias, anew for each file written.)
std::string pfad_im_ordner(const char* name) {
    if (letzter_name == name) return letzter_pfad;
    const char* punkt = std::strrchr(name, '.');
    letzter_name = name;
    letzter_pfad = punkt && std::strlen(punkt + 1) > 3 ? ordner_pfad + "/" + pc::utf8_from_cp437(name) : pc::host_path(name);
    return letzter_pfad;
}

}  // namespace

bool zielordner_setzen(const std::string& gewuenscht) {
    std::error_code fehler;
    std::filesystem::create_directories(gewuenscht, fehler);
    if (!std::filesystem::is_directory(gewuenscht)) {
        meldung(gewuenscht + ": " +
                (fehler ? fehler.message() : std::string("exists and is not a folder")) + ", nothing written");
        return false;
    }
    // The DOS layer takes the current folder as its own at its first use, which is after this.
    if (chdir(gewuenscht.c_str()) != 0) {
        meldung(gewuenscht + ": " + std::strerror(errno) + ", nothing written");
        return false;
    }
    ordner_pfad = aktueller_ordner();
    if (ordner_pfad.empty()) return false;
    zielpfad = pfad_im_ordner;
    return true;
}

std::string aktueller_ordner() {
    char* hier = getcwd(nullptr, 0);
    if (!hier) {
        meldung(std::string("the current folder cannot be named: ") + std::strerror(errno) + ", nothing written");
        return {};
    }
    std::string pfad = hier;
    std::free(hier);
    return pfad;
}

std::string warum_nicht(const char* name) {
    const int fehler = errno;
    if (const char* art = keine_datei(pfad_im_ordner(name))) return std::string("is ") + art;
    return fehler ? std::strerror(fehler) : "";
}

std::string wie_geschrieben(const char* name) { return pc::utf8_from_cp437(name); }
void append_as_written(std::string& d, const char* name) { pc::append_utf8_from_cp437(d, name); }

void geschrieben(const std::string& datei, int nummer, const std::string& kennung, const char* name) {
    // Every file is in the output folder: its host name tells it.
    const std::string pfad = pfad_im_ordner(name);
    auto [platz, neu] = geschrieben_von.try_emplace(pfad.substr(pfad.rfind('/') + 1));
    Schreiber jetzt{datei, kennung, nummer};
    if (!neu)
        meldung(bezeichnung(platz->second) + " and " + bezeichnung(jetzt) + " both write " + platz->first + ": " +
                lied_text(datei, nummer) + " is kept");
    platz->second = std::move(jetzt);
}
