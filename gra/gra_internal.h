// Between the source files of GRA; not for programs.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "gra/gra.h"

namespace gra {

// Folder of the installed fonts, where GrInit looks for a font file the current
// directory lacks. Empty: the folder of the running program (taken at first use).
extern std::string installed_font_dir;

// The whole DOS path of the directory current at GrInit, drive included, which GrClose
// makes current again; curdir holds no more than DOS's 64 characters of it.
extern std::string start_directory;

// Reads a font file: skips its header up to and including the marker 0x1A and keeps
// the `keep` bytes after it. The whole buffer of `reserved` bytes is cleared first, so a
// file that ends early leaves the rest of its glyphs blank. False for a file without the
// marker (not a font); the buffer is then blank.
bool read_font(FILE* file, uint8_t* buffer, size_t reserved, size_t keep);

// Opens the file `name` installed with the suite for reading: beside the program (the
// folder of the installed fonts), else in ../share/melodiar beside that folder; null when
// neither has it.
FILE* open_installed(const char* name);

// Loads the font file `name` from the current DOS directory or, when it is not there or
// is not a font, from the folder of the installed fonts. False when neither has it.
bool load_font(const char* name, uint8_t* buffer, size_t reserved, size_t keep);

// An intensity as a DAC register takes it: six bits.
inline int dac_intensity(int value) { return value & 0x3F; }

// The pixels x .. x + 7 of row y as a byte of a hardcopy, the leftmost in bit 7: a bit is
// set where the colour is 0 when `weiss` is true (a PCX file), else where it is not 0.
uint8_t Achtel(int x, int y, bool weiss);

// The colour a text pixel is drawn in: colour 1, or the caller's on a monochrome screen.
inline int text_colour(int c) { return Hercules ? c : 1; }

}  // namespace gra
