// What a host window (or the script driver) sends into the keyboard and the mouse: keys as
// the BIOS queue holds them, the host mouse in screen pixels. The chips implement it.
#pragma once
#include <cstdint>

namespace pc {

void key_push(uint8_t ch, uint8_t scan);
void mouse_host_position(int x, int y);     // in screen pixels; clamped to the range limits
void mouse_host_buttons(int buttons);       // bit 0 left, bit 1 right

}  // namespace pc
