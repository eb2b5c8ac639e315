// Feeds arbitrary bytes to the help viewer as its help file: the first byte picks the
// topic and how many pages are turned before Esc closes the viewer.
#include <cstdint>

#include "fuzz/fuzz_files.h"
#include "gra/gra.h"
#include "pc/io/input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    fuzz::start_gra();
    const int choice = size ? bytes[0] : 0;
    fuzz::put_file("FUZZ.HLP", size ? bytes + 1 : bytes, size ? size - 1 : 0);
    // The BIOS queue holds 15 keys: the turns, each followed by a key without a meaning
    // (a key read while a turn is drawn is dropped, as the old viewer drops typed-ahead
    // keys), and the Esc after them fit.
    for (int i = 0; i < (choice >> 4) % 8; ++i) {
        pc::key_push(0, i % 3 == 2 ? 0x49 : 0x51);  // PgDn, PgDn, PgUp
        pc::key_push('x', 0);
    }
    pc::key_push(27, 0);
    GrHilfe("FUZZ.HLP", choice & 0x0F);
    return 0;
}
