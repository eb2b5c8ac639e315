// Reading PNG files with libpng's simplified interface, which checks every chunk.
#include "tests/support/image.h"

#include <png.h>

#include <fstream>
#include <iterator>

namespace test_support {

Image read_png(const std::string& pfad) {
    Image bild;
    png_image bildkopf{};
    bildkopf.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&bildkopf, pfad.c_str())) return bild;
    // Set between the two read calls, this makes libpng convert whatever the file holds to three
    // bytes a pixel.
    bildkopf.format = PNG_FORMAT_RGB;
    std::vector<png_byte> roh(PNG_IMAGE_SIZE(bildkopf));
    // Stride 0 means rows without padding. With no background given, transparent pixels blend onto
    // the buffer, which starts as zeros, hence black.
    if (!png_image_finish_read(&bildkopf, nullptr, roh.data(), 0, nullptr)) {
        png_image_free(&bildkopf);
        return bild;
    }
    bild.width = static_cast<int>(bildkopf.width);
    bild.height = static_cast<int>(bildkopf.height);
    bild.rgb.reserve(roh.size() / 3);
    for (size_t i = 0; i + 2 < roh.size(); i += 3)
        bild.rgb.push_back(uint32_t(roh[i]) << 16 | uint32_t(roh[i + 1]) << 8 | roh[i + 2]);
    // Set last, so the early returns leave it false.
    bild.ok = true;
    return bild;
}

// The rectangle must lie inside both images, as at() does not check its range; their widths may
// differ.
int differences(const Image& a, const Image& b, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++) n += a.at(x, y) != b.at(x, y);
    return n;
}

std::vector<uint8_t> file_bytes(const std::string& pfad) {
    std::ifstream in(pfad, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace test_support
