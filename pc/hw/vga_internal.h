// State of the video card shared by the sources of the drawing layer (vga*.cpp only).
#pragma once
#include <atomic>
#include <cstdint>

#include "pc/machine.h"
#include "pc/hw/vga.h"

namespace pc::vga_detail {

struct Viewport {
    int left = 0, top = 0, right = SCREEN_W - 1, bottom = SCREEN_H - 1;
    bool clip = true;
};

struct Card {
    uint8_t pixels[SCREEN_W * SCREEN_H] = {};
    uint8_t dac[256][3] = {};
    int color = 15;
    int fill_color = 15;  // what the fill style paints with (0 for the empty fill)
    Viewport view;
    bool graphics = false;
    int cursor_row = 0, cursor_column = 0;
    uint8_t character_set[256 * 16] = {};  // the teletype's 8 x 16 glyphs, row by row
    bool character_set_loaded = false;
    bool changed = false;  // a visible pixel or DAC entry changed inside the current scope
};

Card& card();
extern std::atomic<uint64_t> generation;

// Every primitive runs inside one scope: the machine lock is held, and when the scope
// changed anything the host sees, the generation moves on once at its end.
class Scope {
public:
    Scope() = default;
    ~Scope() {
        Card& c = card();
        if (c.changed) {
            c.changed = false;
            generation.fetch_add(1, std::memory_order_release);
        }
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    Guard guard_;
};

// One screen pixel in absolute coordinates, no clipping; the caller has checked the bounds.
inline void set_screen_pixel(int sx, int sy, int c) {
    Card& k = card();
    uint8_t& p = k.pixels[sy * SCREEN_W + sx];
    const uint8_t v = static_cast<uint8_t>(c & 15);
    if (p != v) {
        p = v;
        k.changed = true;
    }
}

// Whether the viewport-relative point (x, y) may be drawn: on the screen and, with
// clipping on, inside the viewport. Gives the absolute coordinates.
inline bool drawable(int x, int y, int& sx, int& sy) {
    const Viewport& v = card().view;
    sx = v.left + x;
    sy = v.top + y;
    if (sx < 0 || sy < 0 || sx >= SCREEN_W || sy >= SCREEN_H) return false;
    if (v.clip && (sx < v.left || sy < v.top || sx > v.right || sy > v.bottom)) return false;
    return true;
}

inline void plot(int x, int y, int c) {
    int sx, sy;
    if (drawable(x, y, sx, sy)) set_screen_pixel(sx, sy, c);
}

}  // namespace pc::vga_detail
