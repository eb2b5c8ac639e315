// What the user sees: the framebuffer through the DAC with the mouse pointer composed
// over it, and PNG screenshots of it.
#pragma once
#include <cstdint>
#include <vector>

namespace pc {

std::vector<uint32_t> screen_rgb();           // SCREEN_W * SCREEN_H pixels, 0x00RRGGBB
bool write_png(const char* path, const uint32_t* rgb, int width, int height);
bool screenshot(const char* path);            // screen_rgb as a PNG

}  // namespace pc
