// The screen's frame as a host window sees it: the picture's size, the window (SDL) or
// nothing (headless) that shows frames and brings input, and the graphics mode's start and
// end that open and close it. Internal to pc/; the machine owns the one backend and calls
// it from the main thread.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace pc {

constexpr int SCREEN_W = 640;
constexpr int SCREEN_H = 480;

class Backend {
public:
    virtual ~Backend() = default;
    // Opens / closes the window. False when no window can be opened, with the reason in
    // `why` (what failed and what to set), said once by the program.
    virtual bool graphics_on(std::string& why) = 0;
    virtual void graphics_off() = 0;
    // Handles pending host events (keys, mouse, window close). With `wait_ns`, first
    // blocks up to that long for an event or a wake of the machine (wait_for_host), so a
    // program waiting for input does not keep a core busy.
    virtual void pump(uint64_t wait_ns) = 0;
    // True when frames are shown somewhere, so the machine composes them at all.
    virtual bool shows_frames() const = 0;
    // Shows one SCREEN_W x SCREEN_H picture of 0x00RRGGBB pixels.
    virtual void present(const uint32_t* rgb) = 0;
};

// Backends report a closed window here; the next poll runs the close handler.
void request_close();

// Blocks up to `ns` until `host_fd` (the display connection; -1: none) is readable or the
// machine is woken (a close signal). True when host_fd is readable.
bool wait_for_host(int host_fd, uint64_t ns);

// The graphics mode was entered / left: the SDL backend opens / closes its window.
// Return false when no window can be opened.
bool host_graphics_on();
// Why the last host_graphics_on failed.
const std::string& host_graphics_error();
void host_graphics_off();

}  // namespace pc
