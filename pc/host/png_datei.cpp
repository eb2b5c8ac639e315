// The one libpng writer of the software PC.
#include "pc/host/png_datei.h"

#include <png.h>

#include <csetjmp>

namespace pc {

// libpng reports an error by a long jump back to the setjmp of the caller.
bool png_schreiben(FILE* f, const PngBild& bild) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(bild.width), static_cast<png_uint_32>(bild.height),
                 bild.dots ? 1 : 8, bild.dots ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (bild.dpi) {
        const auto per_metre = static_cast<png_uint_32>(bild.dpi / 0.0254 + 0.5);
        png_set_pHYs(png, info, per_metre, per_metre, PNG_RESOLUTION_METER);
    }
    png_write_info(png, info);
    if (bild.dots) png_set_invert_mono(png);  // a set bit is a black dot
    for (int y = 0; y < bild.height; ++y) png_write_row(png, const_cast<png_bytep>(bild.row(y)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace pc
