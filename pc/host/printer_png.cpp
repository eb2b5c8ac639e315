// The virtual printer's pages as PNG files: one 1-bit greyscale file a page, with its
// resolution, page-001.png, page-002.png, ... in the folder PC_PRINTER names.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "pc/dos/whole_file.h"
#include "pc/host/drivers.h"
#include "pc/io/png_file.h"
#include "pc/host/virtual_printer.h"

namespace pc {

std::unique_ptr<Printer> open_png_printer(const std::string& where) {
    // The folder as it is named now, whatever directory the program goes to later.
    const std::string folder = std::filesystem::absolute(where).string();
    if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
        std::fprintf(stderr, "pc: cannot make the printer's folder %s: %s\n", folder.c_str(), std::strerror(errno));
    return make_virtual_printer([folder, number = 0](const Page& page) mutable {
        char name[32];
        std::snprintf(name, sizeof name, "/page-%03d.png", ++number);
        const PngImage image{page.width, page.height, true, static_cast<unsigned>(page.dpi),
                           [&](int y) { return page.bits.data() + size_t(y) * page.stride; }};
        if (!write_whole_file(folder + name, [&](FILE* f) { return png_write(f, image); }))
            std::fprintf(stderr, "pc: the printer cannot write %s%s\n", folder.c_str(), name);
    });
}

}  // namespace pc
