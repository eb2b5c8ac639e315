// Feeds arbitrary bytes to pfeilwerk's and GRA's pointer file reader (*.CUR).
#include <cstdint>

#include "fuzz/fuzz_files.h"
#include "gra/gra.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    fuzz::put_file("FUZZ.CUR", bytes, size);
    uint16_t shape[34] = {};
    GrLiesMouseCursor(shape, "FUZZ.CUR");
    return 0;
}
