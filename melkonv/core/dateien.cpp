/*
 * Makes plain file names out of song data and writes an output file from a finished memory buffer.
 * datei_ersetzen has the writer fill the buffer, passes the name through the replaceable hook
 * wirtspfad and hands the bytes to ersetze, which creates a new file directly or renames a
 * completed temporary over an existing one. ausgabename prepares such a name in place and relies
 * on dos_name_bereinigen for the forbidden characters.
 */
#include "melkonv/core/dateien.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::string name_wie_gegeben(const char* name) { return name; }

bool schreibe_alles(int fd, const char* inhalt, size_t groesse) {
    while (groesse > 0) {
        const ssize_t n = write(fd, inhalt, groesse);
        // A signal that arrives before a byte was written leaves inhalt and groesse untouched, so
        // the same range is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        inhalt += n;
        groesse -= static_cast<size_t>(n);
    }
    return true;
}

// A new name is created directly; an existing file is only replaced by a finished copy.
// Either way a failure removes what was written.
bool ersetze(const std::string& ziel, const char* inhalt, size_t groesse) {
    // O_EXCL makes the check for an existing file and its creation one step; EEXIST is the one
    // error that leads on to the temporary copy.
    int fd = open(ziel.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
        const bool gut = schreibe_alles(fd, inhalt, groesse) & (close(fd) == 0);
        if (!gut) unlink(ziel.c_str());
        return gut;
    }
    if (errno != EEXIST) return false;
    static const std::string kennung = ".~" + std::to_string(getpid()) + "_";
    // Counts on across calls, so each attempt in this process gets a new suffix.
    static unsigned zaehler = 0;
    std::string temp;
    for (int versuch = 0; versuch < 100 && fd < 0; ++versuch) {
        temp = ziel + kennung + std::to_string(++zaehler);
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    const bool gut = schreibe_alles(fd, inhalt, groesse) & (close(fd) == 0);
    if (gut && std::rename(temp.c_str(), ziel.c_str()) == 0) return true;
    unlink(temp.c_str());
    return false;
}

}  // namespace

std::string (*wirtspfad)(const char*) = name_wie_gegeben;

void dos_name_bereinigen(char* name) {
    static const char verboten[] = " \"*+,/:;<=>?[\\]|";
    for (char* p = name; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == 0x7F || std::strchr(verboten, c)) *p = '_';
    }
}

void ausgabename(char* name, size_t groesse, const char* endung) {
    if (char* punkt = std::strchr(name, '.')) *punkt = '\0';
    dos_name_bereinigen(name);
    // The 1 is for the closing null: with groesse 13 and ".MID", 8 characters of the name remain.
    const size_t platz = groesse - 1 - std::strlen(endung);
    if (std::strlen(name) > platz) name[platz] = '\0';
    std::strcat(name, endung);
}

bool datei_ersetzen(const char* name, const std::function<bool(FILE*)>& schreiber) {
    // The bytes are gathered in memory first, so a writer that fails touches no file at all.
    char* inhalt = nullptr;
    size_t groesse = 0;
    FILE* puffer = open_memstream(&inhalt, &groesse);
    if (!puffer) return false;
    bool gut = schreiber(puffer) && !std::ferror(puffer);
    // open_memstream guarantees inhalt and groesse only after a flush or close, so this must come
    // before ersetze reads them. The buffer belongs to the caller and is freed on failure too.
    if (std::fclose(puffer) != 0) gut = false;
    if (gut) gut = ersetze(wirtspfad(name), inhalt, groesse);
    std::free(inhalt);
    return gut;
}
