// What the file readers' fuzz targets share: the input put into a file of a scratch folder
// (made in the current folder at the first call, and then the current one) under the name the reader looks for, and GRA
// started headless, silent and on the virtual clock.
#pragma once
#include <cstddef>
#include <cstdint>

namespace fuzz {

// Writes the bytes to `name` in the scratch folder, the current one, where the readers
// find it by that name (a relative name: no folder above is looked up).
void put_file(const char* name, const uint8_t* bytes, size_t size);

// GRA started once, with the printer port into /dev/null.
void start_gra();

}  // namespace fuzz
