// The mouse driver: position, buttons, range limits, the hide counter and the graphics
// pointer of INT 33h. The pointer lives only here; it reaches the picture when the
// screen is composed for the window or a screenshot.
#include "pc/hw/mouse.h"

#include <algorithm>

#include "pc/machine.h"
#include "pc/machine_internal.h"
#include "pc/hw/vga.h"

namespace pc {

namespace {

// The driver's own arrow: black border ('X'), white inside ('o'), 11 x 16.
constexpr const char* ARROW[16] = {
    "X...............",
    "XX..............",
    "XoX.............",
    "XooX............",
    "XoooX...........",
    "XooooX..........",
    "XoooooX.........",
    "XooooooX........",
    "XoooooooX.......",
    "XooooooooX......",
    "XoooooXXXXX.....",
    "XooXooX.........",
    "XoX.XooX........",
    "XX..XooX........",
    "X....XooX.......",
    ".....XXXX.......",
};

struct MouseState {
    int x = SCREEN_W / 2, y = SCREEN_H / 2;
    int buttons = 0;
    int min_x = 0, max_x = SCREEN_W - 1, min_y = 0, max_y = SCREEN_H - 1;
    int counter = -1;  // the hide counter; 0 shows the pointer
    int hot_x = 0, hot_y = 0;
    uint16_t screen_mask[16] = {};
    uint16_t pointer_mask[16] = {};
    uint64_t generation = 1;
    uint64_t poll_seen = 0;  // poll_count() after the last position read
};

void standard_arrow(MouseState& s) {
    for (int row = 0; row < 16; ++row) {
        uint16_t shape = 0, light = 0;
        for (int col = 0; col < 16; ++col) {
            const uint16_t bit = static_cast<uint16_t>(0x8000u >> col);
            if (ARROW[row][col] != '.') shape |= bit;
            if (ARROW[row][col] == 'o') light |= bit;
        }
        s.screen_mask[row] = static_cast<uint16_t>(~shape);
        s.pointer_mask[row] = light;
    }
    s.hot_x = 0;
    s.hot_y = 0;
}

MouseState state = [] {
    MouseState s;
    standard_arrow(s);
    return s;
}();

void clamp_position(MouseState& s) {
    s.x = std::clamp(s.x, s.min_x, s.max_x);
    s.y = std::clamp(s.y, s.min_y, s.max_y);
}

void set_range(int& lo, int& hi, uint16_t a, uint16_t b) {
    const int first = static_cast<int16_t>(a), second = static_cast<int16_t>(b);
    lo = std::min(first, second);
    hi = std::max(first, second);
}

void driver_reset(MouseState& s) {
    const int buttons = s.buttons;
    const uint64_t generation = s.generation;
    const uint64_t poll_seen = s.poll_seen;
    s = MouseState{};
    standard_arrow(s);
    s.buttons = buttons;  // the hardware's buttons stay as they are held
    s.generation = generation + 1;
    s.poll_seen = poll_seen;
}

}  // namespace

void int33(MouseRegs& r) {
    if (r.ax == 3) {
        // A loop that reads nothing but the mouse is waiting for it: the host gets its
        // idle poll there, as it gets one from kbhit in the widget loops.
        const bool idle = poll_count() == state.poll_seen;
        poll_host(idle);
        state.poll_seen = poll_count();
    }
    Guard guard;
    MouseState& s = state;
    switch (r.ax) {
    case 0:
        driver_reset(s);
        r.ax = 0xFFFF;  // driver installed
        r.bx = 2;       // two buttons
        break;
    case 1:
        if (s.counter < 0 && ++s.counter == 0) ++s.generation;
        break;
    case 2:
        if (s.counter-- == 0) ++s.generation;
        break;
    case 3:
        r.bx = static_cast<uint16_t>(s.buttons);
        r.cx = static_cast<uint16_t>(s.x);
        r.dx = static_cast<uint16_t>(s.y);
        break;
    case 4:
        s.x = static_cast<int16_t>(r.cx);
        s.y = static_cast<int16_t>(r.dx);
        clamp_position(s);
        ++s.generation;
        break;
    case 7:
        set_range(s.min_x, s.max_x, r.cx, r.dx);
        clamp_position(s);
        ++s.generation;
        break;
    case 8:
        set_range(s.min_y, s.max_y, r.cx, r.dx);
        clamp_position(s);
        ++s.generation;
        break;
    case 9:
        if (!r.es_dx) break;
        s.hot_x = static_cast<int16_t>(r.bx);
        s.hot_y = static_cast<int16_t>(r.cx);
        std::copy(r.es_dx, r.es_dx + 16, s.screen_mask);
        std::copy(r.es_dx + 16, r.es_dx + 32, s.pointer_mask);
        ++s.generation;
        break;
    default:
        break;
    }
}

void mouse_host_position(int x, int y) {
    Guard guard;
    if (x == state.x && y == state.y) return;
    state.x = x;
    state.y = y;
    clamp_position(state);
    ++state.generation;
}

void mouse_host_buttons(int buttons) {
    Guard guard;
    state.buttons = buttons & 3;
}

bool mouse_pointer_visible() {
    Guard guard;
    return state.counter >= 0;
}

bool mouse_button_held() {
    Guard guard;
    return state.buttons != 0;
}

uint64_t mouse_generation() {
    Guard guard;
    return state.generation;
}

void mouse_compose(uint32_t* rgb) {
    Guard guard;
    const MouseState& s = state;
    if (s.counter < 0) return;
    const uint8_t* index = framebuffer();
    uint32_t colour[16];
    for (int i = 0; i < 16; ++i) colour[i] = index_rgb(i);
    for (int row = 0; row < 16; ++row) {
        const int py = s.y - s.hot_y + row;
        if (py < 0 || py >= SCREEN_H) continue;
        for (int col = 0; col < 16; ++col) {
            const int px = s.x - s.hot_x + col;
            if (px < 0 || px >= SCREEN_W) continue;
            const uint16_t bit = static_cast<uint16_t>(0x8000u >> col);
            const int keep = (s.screen_mask[row] & bit) ? 15 : 0;
            const int flip = (s.pointer_mask[row] & bit) ? 15 : 0;
            const int before = index[py * SCREEN_W + px] & 15;
            rgb[py * SCREEN_W + px] = colour[(before & keep) ^ flip];
        }
    }
}

void mouse_reset() {
    Guard guard;
    state.buttons = 0;
    driver_reset(state);
}

}  // namespace pc
