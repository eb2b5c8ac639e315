// The software PC: start, end and the host loop.
//
// A program calls pc::boot() first in main(). From then on the keyboard, mouse, clock,
// DOS and sound devices exist; the window opens when the program enters the graphics
// mode (pc::graph_open, vga.h).
#pragma once

namespace pc {

// Reads the PC_* settings, starts the clock, the script driver and the backend.
// `program_name` titles the window. Registers pc::shutdown with atexit.
void boot(const char* program_name);

// Stops the timer thread and all sound, closes the window. Safe to call twice.
void shutdown();

// Whether boot() has run and shutdown() not since.
bool booted();

// What closing the window or Ctrl+C does: the program's own way out (give the timer back,
// GrClose, exit). Runs on the main thread from inside an input poll. Without a handler
// the software PC shuts down and exits with status 0.
void set_close_handler(void (*handler)());

// Called by every input poll and delay: pumps host events, feeds the script, refreshes
// the window (at most 60 times a second and only when something changed). With
// `idle` set, nothing was found to read: in real time every tenth such poll waits for
// the host, 1 ms while the program still draws, else until something can happen (a host
// event, the next second, the script's next step, a timer tick of the program's); under
// the virtual clock 0.1 ms passes.
void poll_host(bool idle);

const char* program_name();

// The one lock that guards the framebuffer and all device state shared with the timer
// thread. Recursive. Drawing primitives take it; the timer thread holds it while the
// tick handler runs; disable()/enable() (ports.h) take and release it.
void lock();
void unlock();
struct Guard {
    Guard() { lock(); }
    ~Guard() { unlock(); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
};

}  // namespace pc
