// The graphics kernel's figures: lines, rectangles, circles, pie slices and flood fill.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "pc/hw/vga.h"
#include "pc/hw/vga_internal.h"

namespace pc {

using namespace vga_detail;

namespace {

// A row of pixels, clipped once instead of at every pixel: boxes and bars are drawn row by
// row, and a progress box redrawn for every file of a run is mostly rows.
void row(int x1, int x2, int y, int c) {
    const Viewport& v = card().view;
    const int sy = v.top + y;
    if (sy < 0 || sy >= SCREEN_H || (v.clip && (sy < v.top || sy > v.bottom))) return;
    const int lo = std::max(v.left + std::min(x1, x2), v.clip ? std::max(v.left, 0) : 0);
    const int hi = std::min(v.left + std::max(x1, x2), v.clip ? std::min(v.right, SCREEN_W - 1) : SCREEN_W - 1);
    Card& k = card();
    const uint8_t colour = static_cast<uint8_t>(c & 15);
    for (uint8_t* p = k.pixels + sy * SCREEN_W + lo; p <= k.pixels + sy * SCREEN_W + hi; ++p) {
        if (*p == colour) continue;
        *p = colour;
        k.changed = true;
    }
}

void bresenham(int x1, int y1, int x2, int y2, int c) {
    if (y1 == y2) return row(x1, x2, y1, c);
    const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        plot(x1, y1, c);
        if (x1 == x2 && y1 == y2) return;
        const int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x1 += sx; }
        if (e2 <= dx) { err += dx; y1 += sy; }
    }
}

// The midpoint circle, one octant at a time; `visit` gets every outline offset
// (dx, dy) with dy growing downwards, some of them more than once.
template <typename Visit>
void circle_outline(int radius, Visit visit) {
    int x = 0, y = radius, d = 1 - radius;
    while (x <= y) {
        visit(x, y); visit(-x, y); visit(x, -y); visit(-x, -y);
        visit(y, x); visit(-y, x); visit(y, -x); visit(-y, -x);
        if (d < 0) {
            d += 2 * x + 3;
        } else {
            d += 2 * (x - y) + 5;
            --y;
        }
        ++x;
    }
}

int modulo360(int angle) { return ((angle % 360) + 360) % 360; }

// A pie's angular range: from `start` counter-clockwise over `sweep` degrees.
struct Sector {
    int start;
    int sweep;
    bool contains(int dx, int dy) const {
        if (sweep >= 360 || (dx == 0 && dy == 0)) return true;
        double a = std::atan2(-static_cast<double>(dy), static_cast<double>(dx)) * 180.0 / M_PI;
        double from_start = a - start;
        while (from_start < 0) from_start += 360.0;
        while (from_start >= 360.0) from_start -= 360.0;
        constexpr double slack = 1e-9;
        return from_start <= sweep + slack || from_start >= 360.0 - slack;
    }
};

}  // namespace

void line(int x1, int y1, int x2, int y2) {
    Scope scope;
    bresenham(x1, y1, x2, y2, card().color);
}

void rectangle(int left, int top, int right, int bottom) {
    Scope scope;
    const int c = card().color;
    bresenham(left, top, right, top, c);
    bresenham(right, top, right, bottom, c);
    bresenham(right, bottom, left, bottom, c);
    bresenham(left, bottom, left, top, c);
}

void circle(int x, int y, int radius) {
    if (radius < 0) return;
    Scope scope;
    const int c = card().color;
    circle_outline(radius, [&](int dx, int dy) { plot(x + dx, y + dy, c); });
}

void pieslice(int x, int y, int start_angle, int end_angle, int radius) {
    if (radius < 0) return;
    Scope scope;
    const Card& k = card();
    const int start = modulo360(start_angle);
    int sweep = modulo360(end_angle) - start;
    if (sweep < 0) sweep += 360;
    if (sweep == 0 && start_angle != end_angle) sweep = 360;
    const Sector sector{start, sweep};

    // The inside first, then the outline over its edge.
    // Only the part of the disc on the screen is worth the angle test.
    const long r2 = static_cast<long>(radius) * radius;
    const int dy_from = std::max(-radius, -k.view.top - y), dy_to = std::min(radius, SCREEN_H - 1 - k.view.top - y);
    const int dx_from = std::max(-radius, -k.view.left - x), dx_to = std::min(radius, SCREEN_W - 1 - k.view.left - x);
    for (int dy = dy_from; dy <= dy_to; ++dy)
        for (int dx = dx_from; dx <= dx_to; ++dx)
            if (static_cast<long>(dx) * dx + static_cast<long>(dy) * dy <= r2 && sector.contains(dx, dy))
                plot(x + dx, y + dy, k.fill_color);

    circle_outline(radius, [&](int dx, int dy) {
        if (sector.contains(dx, dy)) plot(x + dx, y + dy, k.color);
    });
    if (sweep < 360) {
        for (int angle : {start, start + sweep}) {
            const double a = angle * M_PI / 180.0;
            const int ex = x + static_cast<int>(std::lround(radius * std::cos(a)));
            const int ey = y - static_cast<int>(std::lround(radius * std::sin(a)));
            bresenham(x, y, ex, ey, k.color);
        }
    }
}

void setfillstyle(int pattern, int color) {
    Guard guard;
    // Patterns beyond the two the programs use paint solid.
    card().fill_color = pattern == EMPTY_FILL ? 0 : (color & 15);
}

// A span fill with its own stack: a screen-sized area must not exhaust the call stack.
void floodfill(int x, int y, int border) {
    Scope scope;
    Card& k = card();
    border &= 15;
    const Viewport& v = k.view;
    const int left = v.clip ? v.left : 0, right = v.clip ? v.right : SCREEN_W - 1;
    const int top = v.clip ? v.top : 0, bottom = v.clip ? v.bottom : SCREEN_H - 1;
    const int sx = v.left + x, sy = v.top + y;
    if (sx < left || sx > right || sy < top || sy > bottom) return;

    const int width = right - left + 1;
    std::vector<bool> done(static_cast<size_t>(width) * (bottom - top + 1));
    auto open = [&](int px, int py) {
        return !done[static_cast<size_t>(py - top) * width + (px - left)] &&
               k.pixels[py * SCREEN_W + px] != border;
    };
    struct Seed { int x, y; };
    std::vector<Seed> stack{{sx, sy}};
    while (!stack.empty()) {
        const Seed s = stack.back();
        stack.pop_back();
        if (!open(s.x, s.y)) continue;
        int a = s.x, b = s.x;
        while (a > left && open(a - 1, s.y)) --a;
        while (b < right && open(b + 1, s.y)) ++b;
        for (int px = a; px <= b; ++px) {
            done[static_cast<size_t>(s.y - top) * width + (px - left)] = true;
            set_screen_pixel(px, s.y, k.fill_color);
        }
        for (int ny : {s.y - 1, s.y + 1}) {
            if (ny < top || ny > bottom) continue;
            bool in_run = false;
            for (int px = a; px <= b; ++px) {
                const bool o = open(px, ny);
                if (o && !in_run) stack.push_back({px, ny});
                in_run = o;
            }
        }
    }
}

}  // namespace pc
