// The virtual printer's pages as one PDF file: every page that comes out is added, and the
// file is written again whole, so it holds all pages so far while the program runs on.
#include <cairo-pdf.h>
#include <cairo.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "pc/dos/whole_file.h"
#include "pc/host/drivers.h"
#include "pc/host/virtual_printer.h"

namespace pc {
namespace {

cairo_status_t to_file(void* file, const unsigned char* data, unsigned int length) {
    return std::fwrite(data, 1, length, static_cast<FILE*>(file)) == length ? CAIRO_STATUS_SUCCESS
                                                                         : CAIRO_STATUS_WRITE_ERROR;
}

// The dots of a page as a cairo mask of one bit a pixel, whose first pixel sits in the
// lowest bit of a byte on a little-endian host.
cairo_surface_t* mask_of(const Page& page) {
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A1, page.width, page.height);
    cairo_surface_flush(mask);
    unsigned char* data = cairo_image_surface_get_data(mask);
    const int stride = cairo_image_surface_get_stride(mask);
    for (int y = 0; y < page.height; ++y)
        for (int i = 0; i < page.stride; ++i) {
            uint8_t b = page.bits[size_t(y) * page.stride + i];
            if constexpr (std::endian::native == std::endian::little) {
                b = uint8_t((b & 0xF0) >> 4 | (b & 0x0F) << 4);
                b = uint8_t((b & 0xCC) >> 2 | (b & 0x33) << 2);
                b = uint8_t((b & 0xAA) >> 1 | (b & 0x55) << 1);
            }
            data[size_t(y) * stride + i] = b;
        }
    cairo_surface_mark_dirty(mask);
    return mask;
}

bool write_pdf(FILE* f, const std::vector<Page>& pages) {
    cairo_surface_t* pdf = cairo_pdf_surface_create_for_stream(to_file, f, 595.0, 842.0);
    cairo_t* cr = cairo_create(pdf);
    for (const Page& page : pages) {
        const double scale = 72.0 / page.dpi;
        cairo_pdf_surface_set_size(pdf, page.width * scale, page.height * scale);
        cairo_surface_t* mask = mask_of(page);
        cairo_save(cr);
        cairo_scale(cr, scale, scale);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(mask);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
        cairo_mask(cr, pattern);
        cairo_pattern_destroy(pattern);
        cairo_restore(cr);
        cairo_show_page(cr);
        cairo_surface_destroy(mask);
    }
    cairo_destroy(cr);
    cairo_surface_finish(pdf);
    const bool ok = cairo_surface_status(pdf) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(pdf);
    return ok;
}

}  // namespace

std::unique_ptr<Printer> open_pdf_printer(const std::string& name) {
    const std::string file = named_now(name);
    return make_virtual_printer(file, [file, pages = std::vector<Page>()](const Page& page, bool complete) mutable {
        // A page in progress is written after the finished ones but not kept among them.
        pages.push_back(page);
        const bool written = write_whole_file(file, [&](FILE* f) { return write_pdf(f, pages); });
        const int error = errno;
        if (!complete) pages.pop_back();
        return written ? std::string() : error_text(error);
    });
}

}  // namespace pc
