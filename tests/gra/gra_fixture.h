// A fixture for GRA tests: a fresh software PC and an empty working folder of its own
// (the installed fonts come from beside the test program), GRA started and ended.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gra/gra.h"

namespace gratest {

// Writes a font file into the current folder: header, marker, two lead bytes, then
// `glyph_bytes` bytes, byte k of glyph g given by `row(g, k)`.
void write_font(const char* name, int height, const std::function<uint8_t(int g, int k)>& row,
                size_t glyph_bytes = 256 * 16);
void write_file(const char* name, const std::string& bytes);

int at(int x, int y);                               // palette index on the screen
std::vector<std::pair<int, int>> pixels_of(int c);  // every pixel of colour c, row by row
int count_nonzero();
std::vector<uint8_t> screen_copy();
uint64_t screen_checksum();                         // framebuffer and the DAC as shown

// Puts GRA's globals back to the values a program starts with.
void reset_globals();

class GraTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Before GrInit: the fixture calls it unless a test asks for its own start.
    virtual bool start_gra() { return true; }
    std::string folder;      // host path of the working folder
    std::string dos_folder;  // the same as a DOS path
    std::string start_dos;   // DOS directory current before the test
};

}  // namespace gratest
