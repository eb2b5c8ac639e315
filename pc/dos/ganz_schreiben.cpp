// The whole-file writer: gathered in memory, written to a temporary name, renamed.
#include "pc/dos/ganz_schreiben.h"

#include "pc/dos/dos_internal.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace pc {

namespace {

constexpr const char TEMP_PREFIX[] = ".~";

struct Schreiberzustand {
    std::string geschuetzt;             // eingabe_schuetzen
    std::set<std::string> aufgeraeumt;  // folders already cleared of old temporary files
    unsigned zaehler = 0;
    bool signal_gesetzt = false;
};
Schreiberzustand zustand;

std::string ordner_von(const std::string& pfad) {
    const size_t schraeg = pfad.rfind('/');
    if (schraeg == std::string::npos) return ".";
    return schraeg == 0 ? "/" : pfad.substr(0, schraeg);
}

std::string name_von(const std::string& pfad) {
    const size_t schraeg = pfad.rfind('/');
    return schraeg == std::string::npos ? pfad : pfad.substr(schraeg + 1);
}

// The pid inside a temporary name, 0 when the name is none of ours.
long temp_pid(const std::string& name) {
    if (name.rfind(TEMP_PREFIX, 0) != 0) return 0;
    const size_t ende = name.rfind('~');
    if (ende == std::string::npos || ende < 3) return 0;
    const size_t anfang = name.rfind('~', ende - 1);
    if (anfang == std::string::npos || anfang < 2 || anfang + 1 >= ende) return 0;
    char* rest = nullptr;
    const long pid = std::strtol(name.c_str() + anfang + 1, &rest, 10);
    if (rest != name.c_str() + ende || pid <= 0) return 0;
    for (size_t i = ende + 1; i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return 0;
    return ende + 1 < name.size() ? pid : 0;
}

// A run that was killed left its temporary files behind; those of a process that still
// runs may be in use and stay.
void aufraeumen(const std::string& ordner) {
    if (!zustand.aufgeraeumt.insert(ordner).second) return;
    DIR* d = opendir(ordner.c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        const long pid = temp_pid(e->d_name);
        if (pid == 0 || pid == getpid()) continue;
        if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        unlinkat(dirfd(d), e->d_name, 0);
    }
    closedir(d);
}

bool schreibe_alles(int fd, const char* inhalt, size_t groesse) {
    while (groesse > 0) {
        const ssize_t n = write(fd, inhalt, groesse);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        inhalt += n;
        groesse -= static_cast<size_t>(n);
    }
    return true;
}

bool gleiche_datei(const struct stat& a, const std::string& pfad) {
    struct stat b;
    return !pfad.empty() && stat(pfad.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool ablegen(const std::string& ziel, const char* inhalt, size_t groesse) {
    if (!zustand.signal_gesetzt) {
        // Past a file-size limit write() then fails with EFBIG instead of the signal
        // ending the program with a cut file.
        std::signal(SIGXFSZ, SIG_IGN);
        zustand.signal_gesetzt = true;
    }
    bool gibt_es = false;
    struct stat alt;
    if (stat(ziel.c_str(), &alt) == 0) {
        if (!S_ISREG(alt.st_mode) || !(alt.st_mode & S_IWUSR) || gleiche_datei(alt, zustand.geschuetzt)) {
            errno = EACCES;
            return false;
        }
        gibt_es = true;
    }
    const std::string ordner = ordner_von(ziel);
    aufraeumen(ordner);
    const std::string basis = ordner + "/" + TEMP_PREFIX + name_von(ziel) + "~" + std::to_string(getpid()) + "~";
    std::string temp;
    int fd = -1;
    for (int versuch = 0; versuch < 100 && fd < 0; ++versuch) {
        temp = basis + std::to_string(++zustand.zaehler);
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    bool gut = schreibe_alles(fd, inhalt, groesse);
    if (gut && gibt_es) gut = fchmod(fd, alt.st_mode & 07777) == 0;
    if (close(fd) != 0) gut = false;
    if (gut && std::rename(temp.c_str(), ziel.c_str()) == 0) {
        dos_detail::folder_gained(ordner, name_von(ziel));
        return true;
    }
    unlink(temp.c_str());
    return false;
}

}  // namespace

bool ganz_schreiben(const std::string& ziel, const std::function<bool(FILE*)>& schreiber) {
    // The bytes are gathered in memory first, so a writer that fails touches no file at all.
    char* inhalt = nullptr;
    size_t groesse = 0;
    FILE* puffer = open_memstream(&inhalt, &groesse);
    if (!puffer) return false;
    bool gut = schreiber(puffer) && !std::ferror(puffer);
    if (std::fclose(puffer) != 0) gut = false;
    if (gut) gut = ablegen(ziel, inhalt, groesse);
    std::free(inhalt);
    return gut;
}

void eingabe_schuetzen(const std::string& pfad) { zustand.geschuetzt = pfad; }

bool ist_temporaer(const std::string& name) { return temp_pid(name) != 0; }

}  // namespace pc
