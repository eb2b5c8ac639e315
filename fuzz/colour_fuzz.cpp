// Feeds arbitrary bytes to GRA as COLOR.UFR, the colour file GrInit reads from the current
// folder; the colours are then drawn with.
#include <cstdint>

#include "fuzz/fuzz_files.h"
#include "gra/gra.h"
#include "gra/gra_dialog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    fuzz::start_gra();
    fuzz::put_file("COLOR.UFR", bytes, size);
    GrClose();
    GrInit();
    GrFlaeche(0, 0, 63, 63, 1);
    return 0;
}
