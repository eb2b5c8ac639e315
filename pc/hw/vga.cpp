// The video card: framebuffer, DAC, mode switch, pixels, viewport, BIOS text cursor and
// what the host reads to show the screen.
#include "pc/hw/vga.h"

#include <algorithm>
#include <cstring>

#include "pc/io/frame.h"
#include "pc/hw/vga_internal.h"

namespace pc::vga_detail {

namespace {

// Every mode set, the text mode's as well as the 16-colour mode's, loads the 64 EGA
// colours into DAC 0..63: register bits 0-2 are the two-thirds blue, green, red, bits 3-5
// the one-third ones.
void load_default_dac(Card& k) {
    std::memset(k.dac, 0, sizeof k.dac);
    for (int reg = 0; reg < 64; ++reg) {
        const int blue = (reg & 1 ? 42 : 0) + (reg & 8 ? 21 : 0);
        const int green = (reg & 2 ? 42 : 0) + (reg & 16 ? 21 : 0);
        const int red = (reg & 4 ? 42 : 0) + (reg & 32 ? 21 : 0);
        k.dac[reg][0] = static_cast<uint8_t>(red);
        k.dac[reg][1] = static_cast<uint8_t>(green);
        k.dac[reg][2] = static_cast<uint8_t>(blue);
    }
}

}  // namespace

// The machine starts in the text mode, with its colours in the DAC.
Card& card() {
    static Card state;
    static const bool powered = (load_default_dac(state), true);
    (void)powered;
    return state;
}

std::atomic<uint64_t> generation{0};

}  // namespace pc::vga_detail

namespace pc {

using namespace vga_detail;

namespace {

constexpr int TEXT_ROWS = SCREEN_H / 16;
constexpr int TEXT_COLUMNS = SCREEN_W / 8;

bool dac_register_visible(int reg) {
    for (int i = 0; i < 16; ++i)
        if (attribute_to_dac(i) == reg) return true;
    return false;
}

// What the mode set and the kernel's start leave behind: black screen, EGA colours,
// full viewport with clipping, white drawing and solid white fill.
void power_on(Card& k) {
    std::memset(k.pixels, 0, sizeof k.pixels);
    load_default_dac(k);
    k.color = 15;
    k.fill_color = 15;
    k.view = Viewport{};
    k.cursor_row = 0;
    k.cursor_column = 0;
    k.changed = true;
}

}  // namespace

int graph_open() {
    Scope scope;
    Card& k = card();
    if (!k.graphics && !host_graphics_on()) return -2;  // no display: "graphics not detected"
    k.graphics = true;
    power_on(k);
    return 0;
}

void graph_close() {
    Scope scope;
    Card& k = card();
    if (!k.graphics) return;
    k.graphics = false;
    load_default_dac(k);  // the text mode's own colours come back with it
    host_graphics_off();
}

bool graph_active() {
    Guard guard;
    return card().graphics;
}

int getmaxx() { return SCREEN_W - 1; }
int getmaxy() { return SCREEN_H - 1; }
const char* getdrivername() { return "EGAVGA"; }

void setcolor(int c) {
    Guard guard;
    card().color = c & 15;
}

int getcolor() {
    Guard guard;
    return card().color;
}

void putpixel(int x, int y, int c) {
    Scope scope;
    plot(x, y, c);
}

void putpixels(int x, int y, uint16_t bits, int c) {
    Scope scope;
    for (int i = 0; bits; ++i, bits = static_cast<uint16_t>(bits << 1))
        if (bits & 0x8000) plot(x + i, y, c);
}

int getpixel(int x, int y) {
    Guard guard;
    const Card& k = card();
    const int sx = k.view.left + x;
    const int sy = k.view.top + y;
    if (sx < 0 || sy < 0 || sx >= SCREEN_W || sy >= SCREEN_H) return 0;
    return k.pixels[sy * SCREEN_W + sx];
}

// Out-of-range corners are pulled onto the screen rather than refused, so a caller that
// passes the screen's width or height as the far edge still gets the area it meant.
void setviewport(int left, int top, int right, int bottom, int clip) {
    Guard guard;
    left = std::clamp(left, 0, SCREEN_W - 1);
    right = std::clamp(right, 0, SCREEN_W - 1);
    top = std::clamp(top, 0, SCREEN_H - 1);
    bottom = std::clamp(bottom, 0, SCREEN_H - 1);
    if (left > right || top > bottom) return;
    card().view = Viewport{left, top, right, bottom, clip != 0};
}

void clearviewport() {
    Scope scope;
    const Viewport& v = card().view;
    for (int sy = v.top; sy <= v.bottom; ++sy)
        for (int sx = v.left; sx <= v.right; ++sx) set_screen_pixel(sx, sy, 0);
}

void dac_set(int reg, int r, int g, int b) {
    Scope scope;
    Card& k = card();
    uint8_t* entry = k.dac[reg & 255];
    const uint8_t value[3] = {static_cast<uint8_t>(r & 63), static_cast<uint8_t>(g & 63),
                              static_cast<uint8_t>(b & 63)};
    if (std::memcmp(entry, value, 3) == 0) return;
    std::memcpy(entry, value, 3);
    if (dac_register_visible(reg & 255)) k.changed = true;
}

void dac_get(int reg, uint8_t rgb[3]) {
    Guard guard;
    std::memcpy(rgb, card().dac[reg & 255], 3);
}

int attribute_to_dac(int index) {
    index &= 15;
    if (index == 6) return 20;
    if (index >= 8) return 48 + index;
    return index;
}

void bios_load_character_set(const uint8_t* glyphs) {
    Guard guard;
    Card& k = card();
    std::memcpy(k.character_set, glyphs, sizeof k.character_set);
    k.character_set_loaded = true;
}

void bios_teletype(int ch, int color) {
    Scope scope;
    Card& k = card();
    switch (ch & 255) {
    case '\a': return;
    case '\b':
        if (k.cursor_column > 0) --k.cursor_column;
        return;
    case '\r': k.cursor_column = 0; return;
    case '\n': break;
    default:
        if (k.graphics && k.character_set_loaded) {
            const uint8_t* glyph = k.character_set + 16 * (ch & 255);
            for (int row = 0; row < 16; ++row)
                for (int column = 0; column < 8; ++column)
                    set_screen_pixel(8 * k.cursor_column + column, 16 * k.cursor_row + row,
                                     glyph[row] & (0x80 >> column) ? color : 0);
        }
        if (++k.cursor_column < TEXT_COLUMNS) return;
        k.cursor_column = 0;
        break;
    }
    k.cursor_row = std::min(k.cursor_row + 1, TEXT_ROWS - 1);
}

void bios_set_cursor(int page, int row, int column) {
    if (page != 0) return;  // the 16-colour mode has one page
    Guard guard;
    card().cursor_row = std::clamp(row, 0, TEXT_ROWS - 1);
    card().cursor_column = std::clamp(column, 0, TEXT_COLUMNS - 1);
}

const uint8_t* framebuffer() { return card().pixels; }

uint64_t video_generation() { return generation.load(std::memory_order_acquire); }

void render_rgb(uint32_t* out) {
    Guard guard;
    const Card& k = card();
    uint32_t colour[16];
    for (int i = 0; i < 16; ++i) {
        const uint8_t* e = k.dac[attribute_to_dac(i)];
        colour[i] = static_cast<uint32_t>(e[0] * 255 / 63) << 16 |
                    static_cast<uint32_t>(e[1] * 255 / 63) << 8 | static_cast<uint32_t>(e[2] * 255 / 63);
    }
    for (int i = 0; i < SCREEN_W * SCREEN_H; ++i) out[i] = colour[k.pixels[i] & 15];
}

void video_reset() {
    Scope scope;
    power_on(card());
}

}  // namespace pc
