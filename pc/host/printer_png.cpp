// The virtual printer's pages as PNG files: one 1-bit greyscale file a page, with its
// resolution, page-001.png, page-002.png, ... in the folder PC_PRINTER names.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "pc/dos/whole_file.h"
#include "pc/host/drivers.h"
#include "pc/io/png_file.h"
#include "pc/host/virtual_printer.h"

namespace pc {

std::unique_ptr<Printer> open_png_printer(const std::string& where) {
    const std::string folder = named_now(where);
    // A folder that cannot be made is the reason every page fails.
    const int folder_error = mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST ? errno : 0;
    return make_virtual_printer(folder, [folder, folder_error, number = 0](const Page& page, bool complete) mutable {
        if (folder_error != 0) return std::string("cannot make the folder: ") + std::strerror(folder_error);
        // A page in progress is written under the number it will have when it is finished.
        char name[32];
        std::snprintf(name, sizeof name, "page-%03d.png", number + 1);
        const PngImage image{page.width, page.height, true, static_cast<unsigned>(page.dpi),
                           [&](int y) { return page.bits.data() + size_t(y) * page.stride; }};
        const bool written = write_whole_file(folder + "/" + name, [&](FILE* f) { return png_write(f, image); });
        const int error = errno;
        if (complete) ++number;
        return written ? std::string() : std::string(name) + ": " + error_text(error);
    });
}

}  // namespace pc
