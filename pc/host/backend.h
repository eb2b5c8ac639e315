// The host side of the software PC: a window with its input (SDL) or nothing (headless).
// Internal to pc/; the machine owns the one backend and calls it from the main thread.
#pragma once
#include <cstdint>
#include <memory>

namespace pc {

class Backend {
public:
    virtual ~Backend() = default;
    // Opens / closes the window. False when no window can be opened.
    virtual bool graphics_on() = 0;
    virtual void graphics_off() = 0;
    // Handles pending host events (keys, mouse, window close). With `wait`, blocks up to
    // 1 ms for the first event, so a program waiting for input does not keep a core busy.
    virtual void pump(bool wait) = 0;
    // True when frames are shown somewhere, so the machine composes them at all.
    virtual bool shows_frames() const = 0;
    // Shows one SCREEN_W x SCREEN_H picture of 0x00RRGGBB pixels.
    virtual void present(const uint32_t* rgb) = 0;
};

// Backends report a closed window here; the next poll runs the close handler.
void request_close();

}  // namespace pc
