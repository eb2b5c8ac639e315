// Where the converter's files lie on the host, and output files written whole or not at all.
#include "melkonv/core/files.h"

#include <algorithm>
#include <array>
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
    // One look per character: every song's file name passes here.
    static constexpr std::array<bool, 256> verboten = [] {
        std::array<bool, 256> v{};
        for (int c = 1; c < 0x20; ++c) v[static_cast<size_t>(c)] = true;
        v[0x7F] = true;
        for (const char* c = " \"*+,/:;<=>?[\\]|"; *c; ++c) v[static_cast<unsigned char>(*c)] = true;
        return v;
    }();
    for (char* p = name; *p; ++p)
        if (verboten[static_cast<unsigned char>(*p)]) *p = '_';
}

void ausgabename(char* name, size_t groesse, const char* endung) {
    size_t laenge = 0;  // of the name before its first dot
    while (name[laenge] != '\0' && name[laenge] != '.') ++laenge;
    name[laenge] = '\0';
    dos_name_bereinigen(name);
    // DOS makes no name of an extension alone, and on the host it would be a hidden file.
    if (laenge == 0) name[laenge++] = '_';
    const size_t endung_laenge = std::strlen(endung);
    laenge = std::min(laenge, groesse - 1 - endung_laenge);
    std::memcpy(name + laenge, endung, endung_laenge + 1);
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
