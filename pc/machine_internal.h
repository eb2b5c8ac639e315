// What the modules of the software PC tell each other and no program needs.
#pragma once
#include <cstdint>

namespace pc {

// Input polls that find nothing: in real time every IDLE_POLLS_PER_WAIT-th waits up to
// 1 ms for a host event; under the virtual clock each lets IDLE_POLL_NS pass, the same
// pace. Short enough that a main loop polling a dozen controls in turn still sees a click
// held for 30 ms.
constexpr unsigned IDLE_POLLS_PER_WAIT = 10;
constexpr uint64_t IDLE_POLL_NS = 1000000 / IDLE_POLLS_PER_WAIT;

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
