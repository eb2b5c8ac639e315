// The BIOS keyboard queue of (character, scan code) pairs and the console.
#pragma once
#include <cstdint>

#include "pc/io/input.h"

namespace pc {

// Like the run-time library: kbhit polls (and lets the host run), getch waits. An extended
// key (character 0) reads as 0 first, then its scan code.
int kbhit();
int getch();

int key_queue_length();
void key_reset();  // tests

// The console bell (the BEL character): a short beep on the host's audio, or the
// terminal bell when there is no audio.
void bell();

}  // namespace pc
