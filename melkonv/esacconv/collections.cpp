// Collections read whole for esacconv's search and catalogue.
#include "melkonv/esacconv/collections.h"

#include <cerrno>
#include <cstring>

#include "melkonv/core/search.h"
#include "melkonv/core/zustand.h"
#include "melkonv/esacconv/commands.h"
#include "melkonv/esacconv/text.h"

// Reads the named files in order into out and tells each song's variants for the catalogue.
// Loading stops at the first file that fails or has no songs; collections read before it stay in
// out, so callers must go by the result.
bool load_collections(const std::vector<std::string>& files, std::vector<LoadedCollection>& out) {
    for (const std::string& name : files) {
        if (!eingabe_pruefen(name)) return false;
        LoadedCollection c{name, {}};
        errno = 0;
        if (!read_collection(name, c.collection)) {
            meldung(name + ": cannot be read: " + std::strerror(errno));
            return false;
        }
        if (c.collection.songs.empty()) {
            meldung(name + ": no titles (CUT[ records) found");
            return false;
        }
        for (const std::string& w : file_warnings(c.collection, Reading::plain)) meldung(name + ": " + w);
        out.push_back(std::move(c));
    }
    return true;
}

// Call this right after load_as for the same song, since signatur is shared state that the next
// load overwrites.
std::vector<std::string> tell_variants(const LoadedCollection& c, const Song& s, const std::vector<Variant>& v) {
    const std::vector<std::string> said = warnings(v, Reading::plain);
    for (const std::string& w : said) meldung(song_label(c.name, s.number, signatur) + ": " + w);
    return said;
}

std::string song_title(const Song& s) {
    const Record* cut = s.record("CUT");
    if (!cut) return "";
    // Without a line end, find gives npos and substr keeps the whole text; "A\nB" gives "A".
    const std::string t = cut->text();
    return record_utf8(t.substr(0, t.find('\n')));
}
