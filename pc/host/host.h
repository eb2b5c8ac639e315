// Between the devices and the backend that shows them (SDL window or headless).
#pragma once

namespace pc {

// The graphics mode was entered / left: the SDL backend opens / closes its window.
// Return false when no window can be opened.
bool host_graphics_on();
void host_graphics_off();

}  // namespace pc
