// Real time is the host's steady clock. Virtual time is a counter that moves only when
// told to (delays, idle input polls, the script's waits), so a scripted run gives the
// same ticks at the same instants every time.
#include "pc/clock.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "pc/machine.h"
#include "pc/machine_internal.h"
#include "pc/settings.h"

namespace pc {

namespace {

using steady = std::chrono::steady_clock;

bool virtual_mode = false;
steady::time_point real_origin = steady::now();
std::atomic<uint64_t> virtual_ns{0};
TickSource* tick_source = nullptr;
long virtual_start_time = 0;  // seconds since 1970 at virtual time 0

constexpr uint64_t NS_PER_MS = 1000000;

long start_of_virtual_day() {
    int h = 12, m = 0, s = 0;
    std::sscanf(settings().time.c_str(), "%d:%d:%d", &h, &m, &s);
    std::tm tm{};
    tm.tm_year = 100;  // 2000
    tm.tm_mon = 0;
    tm.tm_mday = 1;
    tm.tm_hour = h;
    tm.tm_min = m;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    return static_cast<long>(std::mktime(&tm));
}

}  // namespace

bool clock_is_virtual() { return virtual_mode; }

uint64_t now_ns() {
    if (virtual_mode) return virtual_ns.load(std::memory_order_relaxed);
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(steady::now() - real_origin).count());
}

long time_of_day() {
    if (virtual_mode) return virtual_start_time + static_cast<long>(now_ns() / 1000000000u);
    return static_cast<long>(std::time(nullptr));
}

void local_time(int& hour, int& minute, int& second) {
    std::time_t t = time_of_day();
    std::tm tm{};
    localtime_r(&t, &tm);
    hour = tm.tm_hour;
    minute = tm.tm_min;
    second = tm.tm_sec;
}

void clock_advance(uint64_t ns) {
    if (!virtual_mode) return;
    const uint64_t target = now_ns() + ns;
    for (;;) {
        Guard guard;
        TickSource* source = tick_source;
        if (!source) break;
        const uint64_t due = source->next_due_ns();
        if (due == UINT64_MAX || due > target) break;
        if (due > now_ns()) virtual_ns.store(due, std::memory_order_relaxed);
        source->fire();
    }
    virtual_ns.store(target, std::memory_order_relaxed);
}

void delay(unsigned ms) {
    if (virtual_mode) {
        // Millisecond steps let the script act in the middle of a long delay, as a user
        // could while the old program waited.
        for (unsigned i = 0; i < ms; ++i) {
            clock_advance(NS_PER_MS);
            poll_host(false);
        }
        if (ms == 0) poll_host(false);
        return;
    }
    // One sleep to the deadline, woken only to handle host events on the way.
    const auto deadline = steady::now() + std::chrono::milliseconds(ms);
    for (;;) {
        poll_host(false);
        const auto now = steady::now();
        if (now >= deadline) break;
        host_sleep(static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - now).count()));
    }
}

void set_tick_source(TickSource* source) {
    Guard guard;
    tick_source = source;
}

void clock_reset() {
    virtual_mode = settings().virtual_clock;
    real_origin = steady::now();
    virtual_ns.store(0, std::memory_order_relaxed);
    virtual_start_time = start_of_virtual_day();
}

}  // namespace pc
