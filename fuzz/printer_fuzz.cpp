// Feeds arbitrary bytes to the printer description reader (*.PRT); a description it takes
// then prints a small piece of the screen on the needle printer, into /dev/null.
#include <cstdint>

#include "fuzz/fuzz_files.h"
#include "gra/gra.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    fuzz::start_gra();
    fuzz::put_file("FUZZ.PRT", bytes, size);
    if (ladedrucker("FUZZ.PRT") == 0) nadeldruck(0, 0, 8, 2 * wievielnadeln());
    return 0;
}
