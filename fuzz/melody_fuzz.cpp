// Feeds arbitrary bytes to the EsAC reader (as a collection file), to the compiler (as a
// melody text, with the key fields the file leaves behind), to the MIDI and TeX writers,
// and to the plain reading with its variant check and the notation writers. The collection lives in an anonymous memory file and the writers write into
// memory, so a run leaves no file behind.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "melkonv/core/melcore.h"

namespace {

bool in_den_speicher(const char*, const std::function<bool(FILE*)>& schreiber) {
    char* puffer = nullptr;
    size_t laenge = 0;
    FILE* f = open_memstream(&puffer, &laenge);
    if (!f) return false;
    const bool gut = schreiber(f);
    std::fclose(f);
    std::free(puffer);
    return gut;
}

// The collection's name: the memory file as the host reaches it.
const std::string& sammlung(int& fd) {
    static int datei = memfd_create("melody_fuzz.QVL", 0);
    static const std::string name = "/proc/self/fd/" + std::to_string(datei);
    fd = datei;
    return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t groesse) {
    ausgabe_schreiben = in_den_speicher;
    int fd;
    const std::string& name = sammlung(fd);
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, daten, groesse, 0) != static_cast<ssize_t>(groesse)) return 0;
    std::snprintf(dateiname, sizeof dateiname, "%s", name.c_str());
    holetitel(dateiname);
    for (int32_t n : {0, 1, 2, maxmel + 1, -1}) ladelied(n);
    holenaechste(maxmel + 1);
    MsgFlag = static_cast<int16_t>(groesse % 2);
    FFreq = static_cast<uint16_t>(40 + groesse % 261);  // the tempo slider's range
    midiconv();
    mtexconvert();

    const std::string text(reinterpret_cast<const char*>(daten), groesse);
    std::snprintf(key, sizeof key, "%s", text.c_str());
    zerlegekey();
    bauearray(text.c_str());
    char token[11];
    einzel(text.c_str(), token, static_cast<int16_t>(groesse % 64));
    midiconv();
    mtexconvert();

    // The plain reading keeps views into the bytes and storage from song to song: a few
    // songs each way, and the notation of each.
    Collection c;
    collection_from_bytes(name, text, c);
    (void)file_warnings(c, Reading::plain);
    std::string notation;
    for (size_t i = 0; i < c.songs.size() && i < 4; ++i) {
        (void)warnings(load_as(c, c.songs[i], Reading::plain), Reading::plain, true);
        notation.clear();
        kern_text(notation);
        abc_tune(notation);
        mei_element(notation);
        (void)musicxml_text();
    }
    for (int n = 1; n <= c.melkonv_songs && n <= 4; ++n) (void)load_melkonv_song(c, n);
    return 0;
}
