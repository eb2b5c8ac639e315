// The picture the user sees and PNG files of it.
#include "pc/screen.h"

#include <cstdio>

#include "pc/dos/whole_file.h"
#include "pc/io/png_file.h"
#include "pc/machine.h"
#include "pc/machine_internal.h"
#include "pc/hw/mouse.h"
#include "pc/hw/vga.h"

namespace pc {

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
    std::vector<uint8_t> row(3 * static_cast<size_t>(width));
    const PngImage image{width, height, false, 0, [&](int y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t p = rgb[static_cast<size_t>(y) * width + x];
            row[3 * x] = static_cast<uint8_t>(p >> 16);
            row[3 * x + 1] = static_cast<uint8_t>(p >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(p);
        }
        return row.data();
    }};
    return write_whole_file(path, [&](FILE* f) { return png_write(f, image); });
}

bool screenshot(const char* path) {
    const std::vector<uint32_t> rgb = screen_rgb();
    return write_png(path, rgb.data(), SCREEN_W, SCREEN_H);
}

}  // namespace pc
