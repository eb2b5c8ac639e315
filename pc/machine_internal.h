// What the modules of the software PC tell each other and no program needs.
#pragma once
#include <cstdint>

namespace pc {

// Input polls that find nothing: in real time every IDLE_POLLS_PER_WAIT-th waits for the
// host, up to IDLE_WAIT_NS while the program still draws or a button is held, otherwise
// until the next thing the program can be waiting for (see poll_host); under the virtual
// clock each lets IDLE_POLL_NS pass, the pace of the short wait. Short enough that a main
// loop polling a dozen controls in turn still sees a click held for 30 ms.
constexpr unsigned IDLE_POLLS_PER_WAIT = 10;
constexpr uint64_t IDLE_WAIT_NS = 1000000;
constexpr uint64_t IDLE_POLL_NS = IDLE_WAIT_NS / IDLE_POLLS_PER_WAIT;

// Real time: lets up to `ns` pass waiting for host events, which are handled as they come
// (a delay sleeps here). Shortened so that a picture held back by the refresh limit is shown.
void host_sleep(uint64_t ns);

// Mouse: whether a button is held (a loop counting its polls may be repeating an action).
bool mouse_button_held();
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
// When the script acts next (now_ns time): its next command, or the end of the wait after
// its last; UINT64_MAX without a script.
uint64_t script_next_due_ns();

}  // namespace pc
