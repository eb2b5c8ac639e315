// The mouse through the driver's INT 33h functions.
#include <cstdio>

#include "gra/gra.h"
#include "gra/gra_dialog.h"
#include "pc/dos/dos.h"
#include "pc/hw/mouse.h"
#include "pc/hw/vga.h"

namespace {

pc::MouseRegs mouse(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    pc::MouseRegs regs;
    regs.ax = ax;
    regs.bx = bx;
    regs.cx = cx;
    regs.dx = dx;
    pc::int33(regs);
    return regs;
}

// Keeps the hot spot off the last ten columns and rows of the screen.
void limit_range(int max_x, int max_y) {
    mouse(7, 0, 0, uint16_t(max_x - 10));
    mouse(8, 0, 0, uint16_t(max_y - 10));
}

}  // namespace

void GrInitMouse() {
    mouse(0);
    mouse(1);
    limit_range(gx, gy);
#if !GRA_EARLY
    mouse(4, 0, 1, 1);
#endif
}

GrMaus GrMausLesen() {
    const pc::MouseRegs at = mouse(3);
    return GrMaus{at.bx, at.cx, at.dx};
}

void GrMouseOff() { mouse(2); }

void GrMouseOn() { mouse(1); }

void GrReInitMouse() {
    GrMouseOff();
    pc::MouseRegs at = mouse(3);
    mouse(0);
    mouse(1);
    limit_range(pc::getmaxx(), pc::getmaxy());
    mouse(4, 0, at.cx, at.dx);
    GrMouseOn();
}

void GrMouseCursor(const CursorShape shape) {
    if (!shape) return;
    uint16_t masks[32];
    for (int i = 0; i < 16; ++i) {
        masks[i] = uint16_t(~shape[i]);
        masks[16 + i] = shape[16 + i];
    }
    GrMouseOff();
    pc::MouseRegs regs;
    regs.ax = 9;
    regs.bx = shape[32];
    regs.cx = shape[33];
    regs.es_dx = masks;
    pc::int33(regs);
    GrMouseOn();
}

// A file without the marker or with fewer than 34 numbers leaves the shape as it was.
int GrLiesMouseCursor(CursorShape shape, const char* name) {
    FILE* f = pc::dos_fopen(name, "rb");
    if (!f) return 0;
    int ch;
    while ((ch = std::fgetc(f)) != EOF && ch != 0x1A) {
    }
    uint16_t words[34];
    int count = 0;
    unsigned value;
    if (ch != EOF)
        while (count < 34 && std::fscanf(f, "%u", &value) == 1) words[count++] = uint16_t(value);
    std::fclose(f);
    if (count < 34) return -1;
    for (int i = 0; i < 34; ++i) shape[i] = words[i];
    return 1;
}

void GrLoadMouseCursor(CursorShape shape, const char* name) { GrLiesMouseCursor(shape, name); }
