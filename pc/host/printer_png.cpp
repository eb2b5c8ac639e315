// The virtual printer's pages as PNG files: one 1-bit greyscale file a page, with its
// resolution, page-001.png, page-002.png, ... in the folder PC_PRINTER names.
#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "pc/dos/ganz_schreiben.h"
#include "pc/host/drivers.h"
#include "pc/host/virtual_printer.h"

namespace pc {
namespace {

bool write_png(FILE* f, const Page& page) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(page.width), png_uint_32(page.height), 1, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    const png_uint_32 per_metre = png_uint_32(page.dpi / 0.0254 + 0.5);
    png_set_pHYs(png, info, per_metre, per_metre, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    png_set_invert_mono(png);  // a dot is black
    for (int y = 0; y < page.height; ++y)
        png_write_row(png, const_cast<png_bytep>(page.bits.data() + size_t(y) * page.stride));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::unique_ptr<Printer> open_png_printer(const std::string& where) {
    // The folder as it is named now, whatever directory the program goes to later.
    const std::string folder = std::filesystem::absolute(where).string();
    if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
        std::fprintf(stderr, "pc: cannot make the printer's folder %s: %s\n", folder.c_str(), std::strerror(errno));
    return make_virtual_printer([folder, number = 0](const Page& page) mutable {
        char name[32];
        std::snprintf(name, sizeof name, "/page-%03d.png", ++number);
        if (!ganz_schreiben(folder + name, [&](FILE* f) { return write_png(f, page); }))
            std::fprintf(stderr, "pc: the printer cannot write %s%s\n", folder.c_str(), name);
    });
}

}  // namespace pc
