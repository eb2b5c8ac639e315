// Time: the time of day, millisecond delays and the hook by which the interval timer
// gets its ticks delivered at their exact times under the virtual clock.
#pragma once
#include <cstdint>

namespace pc {

bool clock_is_virtual();

// Nanoseconds since boot, real or virtual.
uint64_t now_ns();

// Seconds since 1970: the host's in real time; under the virtual clock the start time
// of day of PC_TIME on 2000-01-01 (local) plus the virtual time elapsed.
long time_of_day();

// Hour, minute and second of the time of day above, local time.
void local_time(int& hour, int& minute, int& second);

// Lets `ms` milliseconds pass. In real time it sleeps while keeping the window alive;
// under the virtual clock it advances the clock (timer ticks fire on the way).
void delay(unsigned ms);

// Virtual clock only: let `ns` pass, firing every tick that falls due on the way at its
// exact time. Real time: no effect.
void clock_advance(uint64_t ns);

// A source of periodic interrupts (the interval timer). Under the virtual clock the clock
// asks it for its next due time and fires it; in real time the source runs its own thread.
struct TickSource {
    virtual ~TickSource() = default;
    virtual uint64_t next_due_ns() = 0;  // UINT64_MAX when nothing is due
    virtual void fire() = 0;             // deliver the tick that was due
};
void set_tick_source(TickSource* source);

// Tests: restart the clock at 0 with the current settings.
void clock_reset();

}  // namespace pc
