// A tiny program driven by scripted input: it reports every key and every change of
// the mouse buttons with the virtual time, and marks each key on the screen, so a
// screenshot depends on what was typed. It never ends by itself.
#include <cstdio>

#include "pc/clock.h"
#include "pc/hw/keyboard.h"
#include "pc/machine.h"
#include "pc/hw/mouse.h"
#include "pc/hw/vga.h"

int main() {
    pc::boot("script_probe");
    if (pc::graph_open() != 0) return 1;
    pc::setcolor(2);
    pc::rectangle(20, 20, 619, 459);
    pc::MouseRegs r;
    r.ax = 0;
    pc::int33(r);
    r.ax = 1;
    pc::int33(r);
    int buttons = 0, keys = 0;
    for (;;) {
        if (pc::kbhit()) {
            const int c = pc::getch();
            std::printf("%llu key %d\n", static_cast<unsigned long long>(pc::now_ns() / 1000000), c);
            pc::setcolor(1 + c % 15);
            pc::line(40 + 8 * keys, 40, 40 + 8 * keys, 60);
            ++keys;
        }
        r = pc::MouseRegs{};
        r.ax = 3;
        pc::int33(r);
        if (r.bx != buttons) {
            buttons = r.bx;
            std::printf("%llu buttons %d at %d %d\n", static_cast<unsigned long long>(pc::now_ns() / 1000000),
                        buttons, r.cx, r.dx);
        }
        std::fflush(stdout);
    }
}
