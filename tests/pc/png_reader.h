// Reads back the PNG files the software PC writes (8-bit RGB, filter 0), checking every
// chunk's CRC, so tests can compare pixels.
#pragma once
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace pc_test {

// Turns a PNG file into one 0x00RRGGBB value per pixel, top row first. read_png loads the file
// through file_bytes, walks the chunks and gathers the IDAT data, then inflates it in one go and
// drops the filter byte that starts each row. A caller must look at ok before the rest: it turns
// true only after the last row, and an early return can leave width and height already set.
struct Png {
    bool ok = false;
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;  // 0x00RRGGBB
};

inline std::vector<uint8_t> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline Png read_png(const std::string& path) {
    Png png;
    const std::vector<uint8_t> f = file_bytes(path);
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (f.size() < 8 || !std::equal(signature, signature + 8, f.begin())) return png;
    auto be32 = [&](size_t at) {
        return uint32_t(f[at]) << 24 | uint32_t(f[at + 1]) << 16 | uint32_t(f[at + 2]) << 8 | f[at + 3];
    };
    std::vector<uint8_t> idat;
    bool ended = false;
    for (size_t at = 8; at + 12 <= f.size() && !ended;) {
        const uint32_t length = be32(at);
        if (at + 12 + length > f.size()) return png;
        const std::string type(f.begin() + at + 4, f.begin() + at + 8);
        // The CRC covers the four type bytes and the data but not the length field, hence the
        // start at + 4 and the size length + 4.
        const uLong crc = crc32(crc32(0, Z_NULL, 0), f.data() + at + 4, length + 4);
        if (crc != be32(at + 8 + length)) return png;
        const uint8_t* data = f.data() + at + 8;
        if (type == "IHDR") {
            png.width = static_cast<int>(be32(at + 8));
            png.height = static_cast<int>(be32(at + 12));
            if (data[8] != 8 || data[9] != 2 || data[12] != 0) return png;
        } else if (type == "IDAT") {
            idat.insert(idat.end(), data, data + length);
        } else if (type == "IEND") {
            ended = true;
        }
        at += 12 + length;
    }
    if (!ended || png.width <= 0 || png.height <= 0) return png;
    // One filter byte, then three bytes a pixel: a width of 640 gives 1921 bytes a row. The
    // inflated data must fill all rows exactly, or the file is refused.
    const size_t stride = 1 + 3 * static_cast<size_t>(png.width);
    std::vector<uint8_t> raw(stride * png.height);
    uLongf raw_size = raw.size();
    if (uncompress(raw.data(), &raw_size, idat.data(), idat.size()) != Z_OK || raw_size != raw.size())
        return png;
    for (int y = 0; y < png.height; ++y) {
        const uint8_t* row = raw.data() + y * stride;
        if (row[0] != 0) return png;
        for (int x = 0; x < png.width; ++x)
            png.rgb.push_back(uint32_t(row[1 + 3 * x]) << 16 | uint32_t(row[2 + 3 * x]) << 8 | row[3 + 3 * x]);
    }
    png.ok = true;
    return png;
}

}  // namespace pc_test
