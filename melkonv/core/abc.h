// The ABC 2.1 writer: the current song -> <signatur>.abc, one tune.
#pragma once
#include <cstdint>
#include <string>

constexpr int16_t ABC_WRITTEN = 0;
constexpr int16_t ABC_NOT_CREATED = 1;  // the file could not be created or written

// The first line of every ABC file this writer makes; a tune book is it followed by the
// tunes, each after an empty line.
constexpr const char ABC_VERSION_LINE[] = "%abc-2.1\n";

// The current song as one tune (X: to its last line), UTF-8 with LF.
std::string abc_tune();
// The same appended to d.
void abc_tune(std::string& d);
// Writes ABC_VERSION_LINE, an empty line and abc_tune() as <signatur>.abc.
int16_t abcconvert();
