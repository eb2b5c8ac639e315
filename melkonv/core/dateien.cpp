#include "melkonv/core/dateien.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
std::string name_wie_gegeben(const char* name) { return name; }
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
    const size_t platz = groesse - 1 - std::strlen(endung);
    if (std::strlen(name) > platz) name[platz] = '\0';
    std::strcat(name, endung);
}

bool datei_ersetzen(const char* name, const std::function<bool(FILE*)>& schreiber) {
    const std::string ziel = wirtspfad(name);
    static unsigned zaehler = 0;
    std::string temp;
    int fd = -1;
    for (int versuch = 0; versuch < 100 && fd < 0; ++versuch) {
        temp = ziel + ".~" + std::to_string(getpid()) + "_" + std::to_string(++zaehler);
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    FILE* f = fdopen(fd, "wb");
    if (!f) {
        close(fd);
        unlink(temp.c_str());
        return false;
    }
    bool gut = schreiber(f);
    if (std::ferror(f)) gut = false;
    if (std::fclose(f) != 0) gut = false;
    if (gut && std::rename(temp.c_str(), ziel.c_str()) == 0) return true;
    unlink(temp.c_str());
    return false;
}
