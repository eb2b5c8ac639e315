// What the modules of the software PC tell each other and no program needs.
#pragma once
#include <cstdint>

namespace pc {

// The virtual time an input poll that finds nothing lets pass: a short one, so that a
// main loop polling a dozen controls in turn still sees a click held for 30 ms.
constexpr uint64_t IDLE_POLL_NS = 100000;

// Mouse: changes whenever the pointer's position, visibility or shape changes, so the
// window is refreshed only then.
uint64_t mouse_generation();
// The colour index `index` (0..15) shows as, 0x00RRGGBB: the attribute mapping, the DAC
// and its 6-bit components widened to 8 bits.
uint32_t index_rgb(int index);

// Machine: counts the calls of poll_host, so the mouse driver can tell a loop that
// reads nothing but the mouse (a wait for a button) from a widget loop that also
// polls the keyboard.
uint64_t poll_count();

// Script driver (PC_SCRIPT): read at boot; run from every input poll.
void script_open(const char* path);
void script_close();
void script_feed(bool idle);

}  // namespace pc
