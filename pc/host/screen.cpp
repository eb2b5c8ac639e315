// The picture the user sees and PNG files of it.
#include "pc/host/screen.h"

#include <zlib.h>

#include <cstdio>

#include "pc/machine.h"
#include "pc/machine_internal.h"
#include "pc/hw/mouse.h"
#include "pc/hw/vga.h"

namespace pc {

namespace {

void put32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void put_chunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, out.data() + start, static_cast<uInt>(out.size() - start));
    put32(out, static_cast<uint32_t>(crc));
}

}  // namespace

uint32_t index_rgb(int index) {
    uint8_t c[3];
    dac_get(attribute_to_dac(index & 15), c);
    // The same widening as render_rgb, or the pointer's colours would differ from the picture's.
    const auto widen = [](uint8_t v) { return static_cast<uint32_t>((v & 63) * 255 / 63); };
    return widen(c[0]) << 16 | widen(c[1]) << 8 | widen(c[2]);
}

std::vector<uint32_t> screen_rgb() {
    std::vector<uint32_t> rgb(static_cast<size_t>(SCREEN_W) * SCREEN_H);
    Guard guard;  // the tick handler may draw: picture and pointer from one instant
    render_rgb(rgb.data());
    mouse_compose(rgb.data());
    return rgb;
}

bool write_png(const char* path, const uint32_t* rgb, int width, int height) {
    if (width <= 0 || height <= 0) return false;
    // Rows of filter byte 0 and RGB triples.
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(height) * (1 + 3 * static_cast<size_t>(width)));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = rgb[static_cast<size_t>(y) * width + x];
            raw.push_back(static_cast<uint8_t>(p >> 16));
            raw.push_back(static_cast<uint8_t>(p >> 8));
            raw.push_back(static_cast<uint8_t>(p));
        }
    }
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packed_size);
    if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        return false;
    packed.resize(packed_size);

    std::vector<uint8_t> header;
    put32(header, static_cast<uint32_t>(width));
    put32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, no filter choice, no interlace

    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    put_chunk(file, "IHDR", header);
    put_chunk(file, "IDAT", packed);
    put_chunk(file, "IEND", {});

    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    return std::fclose(f) == 0 && written;
}

bool screenshot(const char* path) {
    const std::vector<uint32_t> rgb = screen_rgb();
    return write_png(path, rgb.data(), SCREEN_W, SCREEN_H);
}

}  // namespace pc
