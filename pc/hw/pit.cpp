// Counter 0 of the interval timer and the BIOS handler of its interrupt.
//
// Under the virtual clock the counter is the clock's tick source and its ticks fall due at
// their exact times. In real time a thread waits for each tick's absolute deadline, so late
// wake-ups never add up to drift, and runs the interrupt under the machine lock. While the
// timer runs at another rate than the PC's standard 18.2 Hz (a melody plays) the thread asks
// for real-time scheduling, and gives it back when the standard rate is loaded again.
#include "pc/hw/pit.h"

#include <sys/mman.h>
#include <sys/prctl.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "pc/clock.h"
#include "pc/devices.h"
#include "pc/io/realtime.h"
#include "pc/io/timing_log.h"
#include "pc/machine.h"
#include "pc/hw/pic.h"
#include "pc/hw/ports.h"

namespace pc {
namespace {

constexpr uint32_t STANDARD_COUNT = 0x10000;   // 18.2 Hz, the rate of an idle PC
constexpr size_t STACK_TOUCHED = 64 * 1024;    // what the tick handler may use, faulted in at start

uint64_t steady_ns() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch()).count());
}

struct Pit final : PortDevice, TickSource {
    // Guarded by the machine lock.
    uint8_t mode = PIT_COUNTER0_SQUARE_WAVE;
    bool high_next = false;
    uint8_t low = 0;
    uint8_t extension = 0;
    uint32_t divisor = 0;      // 0: never loaded, no ticks
    bool virtual_time = false;
    uint64_t base_ns = 0;      // when the count was loaded (virtual, or the host's steady clock)
    uint64_t ticks = 0;        // since that load
    uint64_t generation = 0;   // loads so far
    uint64_t irqs = 0;
    uint32_t bios_ticks = 0;

    // The real-time thread; the machine lock is never taken while wait_mutex is held.
    std::thread thread;
    std::mutex wait_mutex;
    std::condition_variable wake;
    uint64_t loads_seen = 0;   // under wait_mutex: bumped by every load
    bool stopping = false;

    uint64_t due(uint64_t k) const {
        auto offset = static_cast<unsigned __int128>(k) * divisor * 1000000000u / PIT_HZ;
        return base_ns + static_cast<uint64_t>(offset);
    }

    uint8_t in(uint16_t) override { return 0; }

    void out(uint16_t port, uint8_t value) override {
        if (port == PIT_MODE) {
            if ((value >> 6) != 0) return;         // another counter
            if ((value & 0x30) == 0) return;       // counter latch: nothing to read back here
            mode = value;
            high_next = (mode & 0x30) == 0x20;
            extension = 0;
        } else if (port == PIT_COUNT_EXTENSION) {
            extension = value;
        } else {
            write_count(value);
        }
    }

    void write_count(uint8_t value) {
        switch (mode & 0x30) {
        case 0x10: load(value); break;
        case 0x20: load(static_cast<uint32_t>(value) << 8); break;
        default:
            if (!high_next) {
                low = value;
                high_next = true;
            } else {
                high_next = false;
                load(low | static_cast<uint32_t>(value) << 8);
            }
        }
    }

    void load(uint32_t count) {
        count |= static_cast<uint32_t>(extension) << 16;
        extension = 0;
        divisor = count == 0 ? 0x10000 : count;
        ticks = 0;
        ++generation;
        virtual_time = clock_is_virtual();
        if (virtual_time) {
            base_ns = now_ns();
            set_tick_source(this);
            return;
        }
        base_ns = steady_ns();
        {
            std::lock_guard<std::mutex> hold(wait_mutex);
            ++loads_seen;
            if (stopping) return;
        }
        wake.notify_one();
        if (!thread.joinable()) {
            timing_log_open();
            thread = std::thread([this] { run(); });
        }
    }

    uint64_t next_due_ns() override {
        Guard guard;
        return divisor && virtual_time ? due(ticks + 1) : UINT64_MAX;
    }

    void fire() override {
        Guard guard;
        ++ticks;
        raise_irq0();
    }

    void raise_irq0() {
        ++irqs;
        geninterrupt(TIMER_VECTOR);
    }

    // The stack the tick handler runs on is faulted in (and locked where RLIMIT_MEMLOCK
    // allows) before the first tick, so no tick waits for the kernel to supply a page.
    static void touch_stack() {
        volatile char stack[STACK_TOUCHED];
        for (size_t i = 0; i < STACK_TOUCHED; i += 256) stack[i] = 0;
        mlock(const_cast<char*>(stack), STACK_TOUCHED);
    }

    void run() {
        prctl(PR_SET_TIMERSLACK, 1UL);  // wake at the deadline, not up to 50 us after it
        touch_stack();
        bool realtime = false;
        for (;;) {
            uint64_t seen;
            {
                std::lock_guard<std::mutex> hold(wait_mutex);
                if (stopping) return;
                seen = loads_seen;
            }
            uint64_t deadline, load_generation;
            bool fast;
            {
                Guard guard;
                load_generation = generation;
                deadline = divisor && !virtual_time ? due(ticks + 1) : UINT64_MAX;
                fast = deadline != UINT64_MAX && divisor != STANDARD_COUNT;
            }
            if (fast != realtime) {
                if (fast) realtime_enter();
                else realtime_leave();
                realtime = fast;
            }
            {
                std::unique_lock<std::mutex> hold(wait_mutex);
                auto woken = [&] { return stopping || loads_seen != seen; };
                if (deadline == UINT64_MAX) {
                    wake.wait(hold, woken);
                } else {
                    auto at = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(deadline));
                    wake.wait_until(hold, at, woken);
                }
                if (stopping) return;
                if (loads_seen != seen) continue;
            }
            Guard guard;
            const uint64_t started = steady_ns();
            if (generation == load_generation && started >= deadline) {
                ++ticks;
                timing_log_tick(now_ns(), ticks, started - deadline);
                raise_irq0();
            }
        }
    }

    void stop_thread() {
        {
            std::lock_guard<std::mutex> hold(wait_mutex);
            stopping = true;
        }
        wake.notify_one();
        if (thread.joinable()) thread.join();
        timing_log_close();
    }
};
Pit pit;

}  // namespace

void bios_timer_handler() {
    Guard guard;
    ++pit.bios_ticks;
    outportb(PIC_COMMAND, PIC_EOI);
}

uint32_t bios_tick_count() {
    Guard guard;
    return pit.bios_ticks;
}

uint64_t pit_irq_count() {
    Guard guard;
    return pit.irqs;
}

uint32_t pit_divisor() {
    Guard guard;
    return pit.divisor;
}

uint64_t pit_next_program_tick_ns() {
    Guard guard;
    if (!pit.divisor || pit.virtual_time || pit.divisor == STANDARD_COUNT) return UINT64_MAX;
    return pit.due(pit.ticks + 1);
}

void pit_stop_thread() { pit.stop_thread(); }

void pit_reset() {
    pit.stop_thread();
    Guard guard;
    set_tick_source(nullptr);
    {
        std::lock_guard<std::mutex> hold(pit.wait_mutex);
        pit.stopping = false;
    }
    pit.mode = PIT_COUNTER0_SQUARE_WAVE;
    pit.high_next = false;
    pit.extension = 0;
    pit.divisor = 0;
    pit.ticks = 0;
    pit.irqs = 0;
    pit.bios_ticks = 0;
    attach_port(PIT_COUNTER0, &pit);
    attach_port(PIT_MODE, &pit);
    attach_port(PIT_COUNT_EXTENSION, &pit);
}

}  // namespace pc
