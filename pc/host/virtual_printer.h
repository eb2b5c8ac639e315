// The virtual printer: what a program sends to the port, read as a laser printer reads PCL
// raster graphics and a needle printer ESC/P bit images, put on A4 pages of dots.
//
// PCL: ESC *t#R raster resolution (75, 100, 150, 200, 300, 600 dpi), ESC *b#W one raster
// row of # bytes from the left edge, ESC *r#A / ESC *rB start and end of raster graphics.
// ESC/P: ESC 3 n line spacing n/180 inch (n/216 after 8-needle images), ESC J n the same
// as a single move, ESC 0 / ESC 2 / ESC @ 1/8, 1/6, reset; bit images ESC K, L, Y, Z and
// ESC * m with 8 needles (m 0 to 7, a needle every 1/72 inch) and 24 needles (m 32, 33, 38,
// 39, 40, a needle every 1/180 inch), and, since ESC/P has no 16-needle image, ESC * m with
// m 16 to 23 as this printer's own: mode m - 16 with two bytes a column, a needle every
// 1/144 inch. CR returns to the left edge, LF moves down by the line spacing and returns,
// FF ejects the page. Every other command is skipped by its PCL or ESC/P form; text is not
// printed. A page that takes any image is put out at the form feed, at its bottom (the
// printout goes on at the top of the next) and at the end; at the end of every printout the
// page in progress is put out as it stands, so the printout is seen, and known to have
// arrived, at once.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pc/io/printer.h"

namespace pc {

// One A4 page of dots, `dpi` both ways: 300 when PCL put the first image on it, else 360.
struct Page {
    int dpi = 0, width = 0, height = 0;
    int stride = 0;              // bytes a row
    std::vector<uint8_t> bits;   // 1 a dot, the leftmost of eight in bit 7
    bool dot(int x, int y) const { return bits[size_t(y) * stride + x / 8] & (0x80 >> (x % 8)); }
};

// Puts a page out: a finished one (`complete`), or at the end of a printout the page in
// progress as it stands (it comes again, with what follows on it, when it is finished).
// Gives why the page could not be put out, or "" when it was.
using PageOut = std::function<std::string(const Page& page, bool complete)>;

// The virtual printer whose pages go to `out`; `what` names their destination in messages.
std::unique_ptr<Printer> make_virtual_printer(const std::string& what, PageOut out);

}  // namespace pc
