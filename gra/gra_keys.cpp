// The keyboard and the right mouse button, read into the key register TastaturZeichen.
#include "gra/gra.h"
#include "gra/gra_dialog.h"
#include "pc/clock.h"
#include "pc/hw/keyboard.h"

namespace {

// The value an extended key (character 0, then this scan code) gives.
int extended_key(int scan) {
    switch (scan) {
    case 0x48: return '+';  // cursor up
    case 0x49: return '*';  // page up
    case 0x50: return '-';  // cursor down
    case 0x51: return '/';  // page down
    case 0x3B: return '?';  // F1: help
    case 0x3C: return -60;  // F2
    case 0x3E: return -62;  // F4
    case 0x3F: return -63;  // F5
#if !GRA_EARLY
    case 0x42: return -66;  // F8
#endif
    case 0x44: return -68;  // F10
    case 0x43:              // F9: the clock, whatever key closes it
        uhr(gx - 55, 55);
        return -1;
    default: return -1;
    }
}

}  // namespace

void GrGetch() {
    if (pc::kbhit()) {
        altzeit = neuzeit = pc::time_of_day();
        int ch = pc::getch();
        TastaturZeichen = ch != 0 ? ch : extended_key(pc::getch());
    }
    if (GrMausKnoepfe() == 2) TastaturZeichen = '?';
}
