// Screenshots as the tests see them: PNG files read back with libpng, compared pixel by
// pixel, and the raw bytes of a file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

struct Image {
    bool ok = false;            // the file was a whole, readable PNG
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;  // 0x00RRGGBB, row by row
    uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

// Any PNG, turned into 8-bit RGB; ok is false for a missing, cut or damaged file.
Image read_png(const std::string& pfad);

// Pixels that differ inside the rectangle (both corners included).
int differences(const Image& a, const Image& b, int x1, int y1, int x2, int y2);

std::vector<uint8_t> file_bytes(const std::string& pfad);

}  // namespace test_support
