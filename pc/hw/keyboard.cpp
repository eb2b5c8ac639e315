// The BIOS keyboard buffer and the run-time library's kbhit/getch on top of it.
#include "pc/hw/keyboard.h"

#include "pc/machine.h"

namespace pc {

namespace {

// The BIOS buffer holds 16 keys; a key that finds it full is lost, as on the old PC.
constexpr int QUEUE_SIZE = 16;

struct KeyQueue {
    uint8_t ch[QUEUE_SIZE] = {};
    uint8_t scan[QUEUE_SIZE] = {};
    int head = 0;
    int count = 0;
    int pending_scan = -1;  // getch returned 0 for an extended key; its scan code comes next
};

KeyQueue queue;

}  // namespace

void key_push(uint8_t ch, uint8_t scan) {
    Guard guard;
    if (queue.count == QUEUE_SIZE) return;
    const int tail = (queue.head + queue.count) % QUEUE_SIZE;
    queue.ch[tail] = ch;
    queue.scan[tail] = scan;
    ++queue.count;
}

int key_queue_length() {
    Guard guard;
    return queue.count;
}

int kbhit() {
    bool waiting;
    {
        Guard guard;
        waiting = queue.count > 0 || queue.pending_scan >= 0;
    }
    poll_host(!waiting);
    Guard guard;
    return queue.count > 0 || queue.pending_scan >= 0;
}

int getch() {
    while (!kbhit()) {
    }
    Guard guard;
    if (queue.pending_scan >= 0) {
        const int scan = queue.pending_scan;
        queue.pending_scan = -1;
        return scan;
    }
    const uint8_t ch = queue.ch[queue.head];
    const uint8_t scan = queue.scan[queue.head];
    queue.head = (queue.head + 1) % QUEUE_SIZE;
    --queue.count;
    if (ch == 0) queue.pending_scan = scan;
    return ch;
}

void key_reset() {
    Guard guard;
    queue = KeyQueue{};
}

}  // namespace pc
