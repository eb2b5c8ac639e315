// The output folder of esacconv and the names its files take in it.
//
// The files are named through the software PC's DOS name lookup, as the graphical
// program's "Alle" names them: a name written over a file of the folder that has it in
// other letters (one file for DOS), a new name with code page 437 letters created in UTF-8.
// The host path is absolute, so it names the file wherever the run goes.
#include "melkonv/esacconv/target.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>

#include "melkonv/core/files.h"
#include "melkonv/esacconv/text.h"
#include "pc/dos/dos.h"

namespace {

struct Schreiber {
    std::string datei, kennung;
    int nummer;
};

std::map<std::string, Schreiber> geschrieben_von;  // host path -> the run's last song that wrote it

std::string bezeichnung(const Schreiber& s) { return lied_text(s.datei, s.nummer) + " (" + s.kennung + ")"; }

// A name with an extension longer than DOS allows (".musicxml") is no DOS file: it is
// written as it is, so names that differ in letter case stay two files. (The DOS layer
// would also give every such name of the folder an alias, anew for each file written.)
std::string pfad_im_ordner(const char* name) {
    const char* punkt = std::strrchr(name, '.');
    return punkt && std::strlen(punkt + 1) > 3 ? std::string(name) : pc::host_path(name);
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
    zielpfad = pfad_im_ordner;
    return true;
}

void geschrieben(const std::string& datei, int nummer, const std::string& kennung, const char* name) {
    const std::string pfad = pfad_im_ordner(name);
    const Schreiber jetzt{datei, kennung, nummer};
    auto [platz, neu] = geschrieben_von.emplace(pfad, jetzt);
    if (neu) return;
    meldung(bezeichnung(platz->second) + " and " + bezeichnung(jetzt) + " both write " +
            std::filesystem::path(pfad).filename().string() + ": " + lied_text(datei, nummer) + " is kept");
    platz->second = jetzt;
}
