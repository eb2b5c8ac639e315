// Images of screen rectangles: a 4-byte header (width - 1, height - 1, little-endian) and
// then the rows, two pixels a byte, the left one in the high nibble.
#include <algorithm>
#include <cstdlib>

#include "pc/hw/vga.h"
#include "pc/hw/vga_internal.h"

namespace pc {

using namespace vga_detail;

namespace {

// A rectangle relative to the viewport, with left and top its smaller coordinates; width and
// height count both edges, so neither is below 1.
struct Extent {
    int left, top, width, height;
};

// Takes the corners in either order: (10, 5) to (3, 5) gives left 3, top 5, width 8, height 1.
Extent extent(int left, int top, int right, int bottom) {
    return {std::min(left, right), std::min(top, bottom), std::abs(right - left) + 1,
            std::abs(bottom - top) + 1};
}

// An odd width leaves the last low nibble unused: 5 pixels take 3 bytes.
int row_bytes(int width) { return (width + 1) / 2; }

// An operation not listed copies the pixel. NOT_PUT needs the mask because ~ also sets the bits
// above the nibble: 5 becomes 10.
int combine(int old_pixel, int pixel, int op) {
    switch (op) {
    case XOR_PUT: return old_pixel ^ pixel;
    case OR_PUT: return old_pixel | pixel;
    case AND_PUT: return old_pixel & pixel;
    case NOT_PUT: return ~pixel & 15;
    default: return pixel;
    }
}

}  // namespace

unsigned imagesize(int left, int top, int right, int bottom) {
    const Extent e = extent(left, top, right, bottom);
    // Counts 4 bytes for every 8 pixels begun, which is never less than getimage writes: a row 9
    // wide counts 8 bytes here and fills 5 there. The result saturates at 0xFFFF.
    const unsigned long bytes = 4 + 4ul * ((static_cast<unsigned long>(e.width) + 7) / 8) * e.height;
    return bytes > 0xFFFF ? 0xFFFFu : static_cast<unsigned>(bytes);
}

void getimage(int left, int top, int right, int bottom, void* bitmap) {
    // A Guard is enough, since reading pixels never moves the generation on.
    Guard guard;
    const Card& k = card();
    const Extent e = extent(left, top, right, bottom);
    auto* out = static_cast<uint8_t*>(bitmap);
    out[0] = static_cast<uint8_t>((e.width - 1) & 0xFF);
    out[1] = static_cast<uint8_t>((e.width - 1) >> 8);
    out[2] = static_cast<uint8_t>((e.height - 1) & 0xFF);
    out[3] = static_cast<uint8_t>((e.height - 1) >> 8);
    uint8_t* p = out + 4;
    for (int y = 0; y < e.height; ++y) {
        // Pixels are ORed into the row and those off the screen are skipped, so the bytes must
        // start at zero.
        std::fill(p, p + row_bytes(e.width), uint8_t{0});
        const int sy = k.view.top + e.top + y;
        for (int x = 0; x < e.width; ++x) {
            const int sx = k.view.left + e.left + x;
            // What lies off the screen reads as background.
            if (sx < 0 || sy < 0 || sx >= SCREEN_W || sy >= SCREEN_H) continue;
            const uint8_t pixel = k.pixels[sy * SCREEN_W + sx];
            p[x / 2] |= static_cast<uint8_t>(x % 2 ? pixel : pixel << 4);
        }
        p += row_bytes(e.width);
    }
}

void putimage(int left, int top, const void* bitmap, int op) {
    Scope scope;
    const Card& k = card();
    const auto* in = static_cast<const uint8_t*>(bitmap);
    const int width = (in[0] | in[1] << 8) + 1;
    const int height = (in[2] | in[3] << 8) + 1;
    const uint8_t* p = in + 4;
    for (int y = 0; y < height; ++y, p += row_bytes(width)) {
        for (int x = 0; x < width; ++x) {
            int sx, sy;
            // A clipped pixel is skipped without shifting the rest, as the nibble is found from x
            // alone.
            if (!drawable(left + x, top + y, sx, sy)) continue;
            const int pixel = (x % 2 ? p[x / 2] : p[x / 2] >> 4) & 15;
            set_screen_pixel(sx, sy, combine(k.pixels[sy * SCREEN_W + sx], pixel, op));
        }
    }
}

}  // namespace pc
