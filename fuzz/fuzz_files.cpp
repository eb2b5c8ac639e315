// The scratch folder of the file readers' fuzz targets and GRA started for them.
#include "fuzz/fuzz_files.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "gra/gra.h"

int TastaturZeichen = -1;

namespace fuzz {

namespace {

void folder() {
    static const bool made = [] {
        // Beside the fuzzer, not in /tmp: GRA names every folder above the current one by
        // listing it, and /tmp may hold thousands of entries.
        char pattern[] = "scratch_XXXXXX";
        if (!mkdtemp(pattern) || chdir(pattern) != 0) std::abort();
        return true;
    }();
    (void)made;
}

}  // namespace

void put_file(const char* name, const uint8_t* bytes, size_t size) {
    folder();
    FILE* f = std::fopen(name, "wb");
    if (!f) std::abort();
    if (size) std::fwrite(bytes, 1, size, f);
    std::fclose(f);
}

void start_gra() {
    static const bool started = [] {
        folder();
        setenv("PC_VIDEO", "headless", 1);
        setenv("PC_SOUND", "none", 1);
        setenv("PC_MIDI", "none", 1);
        setenv("PC_CLOCK", "virtual", 1);
        setenv("PC_PRINTER", "/dev/null", 1);
        GrInit();
        return true;
    }();
    (void)started;
}

}  // namespace fuzz
