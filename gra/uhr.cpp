// The analog clock that F9 shows: radius 50, drawn over the screen until a key is
// pressed, then the screen comes back.
#include "gra/gra.h"
#include "pc/clock.h"
#include "pc/dos/heap.h"
#include "pc/hw/keyboard.h"
#include "pc/hw/vga.h"

namespace {

// Shows the time as a dial until a key is pressed and returns that key, or -1 after a bell when
// memory is short. uhr saves the square under the dial, draws the face and then compares the time
// in a loop. A hand that moved is painted over in the face colour, and then all three are drawn
// again, since erasing one can cut through the others.
constexpr int FACE = 11;

struct Hand {
    int start, end, radius;  // degrees counter-clockwise from 3 o'clock
};

// 450 is twelve o'clock, 90 degrees, plus a full turn, which keeps the angle positive: second 15
// gives 360, second 59 gives 96.
Hand second_hand(int second) { return {450 - 6 * second, 450 - 6 * second + 1, 40}; }
Hand minute_hand(int minute) { return {450 - 6 * minute, 450 - 6 * minute + 1, 40}; }
// At 15:20 this is 450 - 90 - 10 = 350. The halved minute is cut to an integer, so the hand moves
// every second minute.
int hour_angle(int hour, int minute) { return 450 - 30 * (hour > 12 ? hour - 12 : hour) - minute / 2; }
Hand hour_hand(int angle) { return {angle - 3, angle + 3, 30}; }

struct Clock {
    int midx, midy;

    void slice(int start, int end, int radius, int outline, int fill) const {
        pc::setcolor(outline);
        pc::setfillstyle(pc::SOLID_FILL, fill);
        pc::pieslice(midx, midy, start, end, radius);
    }
    void draw(Hand h) const { slice(h.start, h.end, h.radius, 0, FACE); }
    // The outline takes the face colour too, or it would remain. Hands reach 40 at most and the
    // ring starts at 45, so the dial is not harmed.
    void paint_over(Hand h) const { slice(h.start, h.end, h.radius, FACE, FACE); }

    void face() const {
        slice(0, 360, 49, FACE, FACE);
        pc::setcolor(0);
        for (int r = 45; r <= 47; ++r) pc::circle(midx, midy, r);
        // Narrow slices in the face colour cut the ring every 30 degrees, which makes the hour
        // marks.
        for (int a = 0; a < 360; a += 30) slice(a, a + 1, 50, FACE, FACE);
    }
};

}  // namespace

int uhr(int midx, int midy) {
    if (pc::farcoreleft() <= GrImageSize(midx - 51, midy - 51, midx + 50, midy + 50)) {
        pc::bell();
        return -1;
    }
    void* saved = pc::farmalloc(GrImageSize(midx - 50, midy - 50, midx + 50, midy + 50));
    if (!saved) {
        pc::bell();
        return -1;
    }
    GrGetImage(midx - 50, midy - 50, midx + 50, midy + 50, saved);
    if (pc::getdrivername()[0] == 'H') GrClearArea(midx - 50, midy - 50, midx + 50, midy + 50);

    const Clock clock{midx, midy};
    clock.face();
    int hour, minute, second;
    pc::local_time(hour, minute, second);
    int angle = hour_angle(hour, minute);
    clock.draw(second_hand(second));
    clock.draw(minute_hand(minute));
    clock.draw(hour_hand(angle));

    while (!pc::kbhit()) {
        int h, m, s;
        pc::local_time(h, m, s);
        bool changed = false;
        if (s != second) {
            clock.paint_over(second_hand(second));
            second = s;
            changed = true;
        }
        if (m != minute) {
            clock.paint_over(minute_hand(minute));
            minute = m;
            changed = true;
        }
        // minute is already up to date here; comparing angles catches hour and minute changes
        // alike.
        if (hour_angle(h, minute) != angle) {
            clock.paint_over(hour_hand(angle));
            angle = hour_angle(h, minute);
            changed = true;
        }
        if (changed) {
            clock.draw(second_hand(second));
            clock.draw(minute_hand(minute));
            clock.draw(hour_hand(angle));
        }
    }
    // The key is consumed whole: an extended key leaves no scan code behind.
    int key = pc::getch();
    if (key == 0) pc::getch();

    GrPutImage(midx - 50, midy - 50, saved, 0);
    pc::farfree(saved);
    return key;
}
