// A small look at GRA: the three fonts with their attributes, double size, a few
// primitives and the clock face. Any key ends it; F9 shows the clock.
#include "gra/gra.h"
#include "pc/clock.h"
#include "pc/machine.h"

int TastaturZeichen = -1;

int main() {
    pc::boot("grademo");
    GrInit();
    GrInitMouse();
    GrMouseOff();
    GrClear(1);

    GrCenterTextBxy(gx / 2, 24, "GRA", 1);
    GrTextxy(20, 60, "8 x 16: Gr\x81\xE1" "e aus dem Volksliedarchiv \x84\x94\x81\x8E\x99\x9A", 1, 0);
    GrTextxy(20, 80, "bold", 1, 1);
    GrTextxy(80, 80, "slanted", 1, 2);
    GrTextxy(160, 80, "bold and slanted", 1, 3);
    GrText6x12xy(20, 104, "6 x 12: Melodien, Tonarten und Takte \x84\x94\x81\xE1", 1, 0);
    GrText6x12xy(20, 120, "bold", 1, 1);
    GrText6x12xy(60, 120, "slanted", 1, 2);
    GrText8x8xy(20, 140, "8 x 8: klein und fein \x84\x94\x81\xE1", 1, 0);
    GrText8x8xy(20, 154, "bold", 1, 1);
    GrText8x8xy(60, 154, "slanted", 1, 2);

    char line[33] = {};
    for (int row = 0; row < 8; ++row) {
        for (int i = 0; i < 32; ++i) line[i] = char(row * 32 + i == 0 ? ' ' : row * 32 + i);
        GrTextxy(20, 176 + 18 * row, line, 1, 0);
        GrText8x8xy(300, 176 + 10 * row, line, 1, 0);
        GrText6x12xy(300, 262 + 13 * row, line, 1, 0);
    }

    GrRectangle(20, 330, 220, 440, 5);
    GrFettLine(30, 350, 210, 350, 3);
    GrLine(30, 360, 210, 430, 4);
    GrCircle(120, 395, 30, 1);
    for (int c = 0; c < 16; ++c) GrRectangle(240 + 20 * c, 420, 255 + 20 * c, 440, c);
    GrCenterText8x8xy(gx / 2, 460, "any key ends, F9 shows the clock", 1, 0);
    GrMouseOn();

    for (TastaturZeichen = -1; TastaturZeichen == -1 || TastaturZeichen == '?';) {
        GrGetch();
        if (TastaturZeichen == '?') TastaturZeichen = -1;  // the right button alone does not end it
        if (TastaturZeichen == -1) pc::delay(10);
    }
    GrClose();
    return 0;
}
