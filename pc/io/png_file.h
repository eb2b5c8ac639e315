// PNG files through libpng, row by row: the screenshots (8-bit RGB) and the virtual
// printer's pages (1-bit, a set bit a black dot, with their resolution).
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>

namespace pc {

struct PngImage {
    int width = 0, height = 0;
    bool dots = false;  // 1-bit pages of dots instead of 8-bit RGB
    unsigned dpi = 0;   // 0: no resolution in the file
    // The bytes of row y: 3 a pixel (RGB), or 1 bit a pixel with the leftmost in bit 7.
    std::function<const uint8_t*(int y)> row;
};

// Writes the image into f; false when libpng fails.
bool png_write(FILE* f, const PngImage& image);

}  // namespace pc
