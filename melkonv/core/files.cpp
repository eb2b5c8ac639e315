// Where the converter's files lie on the host, and output files written whole or not at all.
#include "melkonv/core/files.h"

#include <cstring>

#include "pc/dos/whole_file.h"

namespace {

std::string name_wie_gegeben(const char* name) { return name; }

bool ganz_auf_den_wirt(const char* name, const std::function<bool(FILE*)>& schreiber) {
    return pc::write_whole_file(zielpfad(name), schreiber);
}

}  // namespace

std::string (*wirtspfad)(const char*) = name_wie_gegeben;
std::string (*zielpfad)(const char*) = name_wie_gegeben;
bool (*ausgabe_schreiben)(const char*, const std::function<bool(FILE*)>&) = ganz_auf_den_wirt;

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
    // DOS makes no name of an extension alone, and on the host it would be a hidden file.
    if (name[0] == '\0') std::strcpy(name, "_");
    const size_t platz = groesse - 1 - std::strlen(endung);
    if (std::strlen(name) > platz) name[platz] = '\0';
    std::strcat(name, endung);
}

bool datei_ersetzen(const char* name, const std::function<bool(FILE*)>& schreiber) {
    return ausgabe_schreiben(name, schreiber);
}

bool inhalt_ersetzen(const char* name, const std::string& inhalt) {
    return datei_ersetzen(name, [&](FILE* f) { return std::fwrite(inhalt.data(), 1, inhalt.size(), f) == inhalt.size(); });
}

bool text_weiter(std::string& text, FILE* f, bool ende) {
    if (!f || (!ende && text.size() < 1 << 16)) return true;
    const bool gut = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    text.clear();
    return gut;
}
