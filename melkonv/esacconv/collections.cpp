// Collections read whole for esacconv's search and catalogue.
#include "melkonv/esacconv/collections.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "melkonv/esacconv/commands.h"
#include "melkonv/esacconv/text.h"

namespace {

bool read_whole(const std::string& name, std::string& bytes) {
    FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) return false;
    char buffer[1 << 16];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

}  // namespace

bool load_collections(const std::vector<std::string>& files, std::vector<LoadedCollection>& out) {
    for (const std::string& name : files) {
        if (!eingabe_pruefen(name)) return false;
        std::string bytes;
        errno = 0;
        if (!read_whole(name, bytes)) {
            meldung(name + ": cannot be read: " + std::strerror(errno));
            return false;
        }
        LoadedCollection c{name, scan_collection(std::move(bytes))};
        if (c.text.songs.empty()) {
            meldung(name + ": no titles (CUT[ records) found");
            return false;
        }
        out.push_back(std::move(c));
    }
    return true;
}

std::string song_title(const LoadedCollection& c, size_t n) {
    const std::string& b = c.text.bytes;
    const size_t from = c.text.songs[n - 1] + 4;
    size_t end = from;
    while (end < b.size() && b[end] != '\n' && b[end] != '\r') ++end;
    std::string t = b.substr(from, end - from);
    if (!t.empty() && t.back() == ']') t.pop_back();
    return t;
}
