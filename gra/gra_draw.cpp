// Drawing primitives and images. The line, rectangle and circle operations leave their
// colour as the current colour, which later pie slices and fills of callers rely on.
#include "gra/gra.h"
#include "pc/hw/vga.h"

void GrPlot(unsigned x, unsigned y, int c) { pc::putpixel(int(x), int(y), c); }

void GrHLine(int x1, int x2, int y, int c) { GrLine(x1, y, x2, y, c); }

void GrLine(int x1, int y1, int x2, int y2, int c) {
    pc::setcolor(c);
    pc::line(x1, y1, x2, y2);
}

void GrFettLine(int x1, int y1, int x2, int y2, int c) {
    GrLine(x1, y1 - 1, x2, y2 - 1, c);
    GrLine(x1, y1, x2, y2, c);
    GrLine(x1, y1 + 1, x2, y2 + 1, c);
}

void GrRectangle(int x1, int y1, int x2, int y2, int c) {
    pc::setcolor(c);
    pc::rectangle(x1, y1, x2, y2);
}

void GrCircle(int x, int y, int r, int c) {
    pc::setcolor(c);
    pc::circle(x, y, r);
}

int GrGet(int x, int y) { return pc::getpixel(x, y); }

void GrClear(int color) {
    pc::setcolor(color);
    pc::setviewport(0, 0, pc::getmaxx(), pc::getmaxy(), 1);
    pc::clearviewport();
}

void GrClearArea(int x1, int y1, int x2, int y2) {
    pc::setviewport(x1, y1, x2, y2, 1);
    pc::clearviewport();
    pc::setviewport(0, 0, pc::getmaxx(), pc::getmaxy(), 1);
}

unsigned GrImageSize(int x1, int y1, int x2, int y2) { return pc::imagesize(x1, y1, x2, y2); }

void GrGetImage(int x1, int y1, int x2, int y2, void* buffer) { pc::getimage(x1, y1, x2, y2, buffer); }

void GrPutImage(int x, int y, const void* buffer, int attrib) { pc::putimage(x, y, buffer, attrib); }
