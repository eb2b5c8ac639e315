// The picture the user sees and PNG files of it.
#include "pc/host/screen.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

#include "pc/dos/ganz_schreiben.h"
#include "pc/machine.h"
#include "pc/machine_internal.h"
#include "pc/hw/mouse.h"
#include "pc/hw/vga.h"

namespace pc {

namespace {

// libpng reports an error by a long jump back to the setjmp of the caller.
bool png_into(FILE* f, const uint32_t* rgb, int width, int height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    std::vector<png_byte> row(3 * static_cast<size_t>(width));
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t p = rgb[static_cast<size_t>(y) * width + x];
            row[3 * x] = static_cast<png_byte>(p >> 16);
            row[3 * x + 1] = static_cast<png_byte>(p >> 8);
            row[3 * x + 2] = static_cast<png_byte>(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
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
    return ganz_schreiben(path, [&](FILE* f) { return png_into(f, rgb, width, height); });
}

bool screenshot(const char* path) {
    const std::vector<uint32_t> rgb = screen_rgb();
    return write_png(path, rgb.data(), SCREEN_W, SCREEN_H);
}

}  // namespace pc
