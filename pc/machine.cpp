// Start and end of the software PC, the host loop and the one machine lock.
#include "pc/machine.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pc/io/drivers.h"
#include "pc/clock.h"
#include "pc/devices.h"
#include "pc/io/frame.h"
#include "pc/inheriting_mutex.h"
#include "pc/machine_internal.h"
#include "pc/screen.h"
#include "pc/settings.h"
#include "pc/hw/keyboard.h"
#include "pc/hw/vga.h"

namespace pc {

namespace {

// Never destroyed: the timer thread may still take it while the program exits.
// Inherits the timer thread's real-time priority while it waits for the lock.
InheritingMutex& machine_mutex() {
    static auto* m = new InheritingMutex(true);
    return *m;
}

struct MachineState {
    std::string name = "pc";
    bool booted = false;
    bool exit_registered = false;
    std::unique_ptr<Backend> backend;
    void (*close_handler)() = nullptr;
    bool closing = false;  // the close handler is running
    uint64_t polls = 0;
    uint64_t idle_polls = 0;
    // What the screen showed at the last wait of an idle poll: a loop whose polls find
    // nothing and draw nothing may sleep long.
    uint64_t waited_video = 0, waited_mouse = 0;
    // What the window shows now, so it is refreshed only when something changed.
    uint64_t shown_video = 0, shown_mouse = 0;
    bool shown_any = false;
    std::chrono::steady_clock::time_point last_present{};
    std::string graphics_error;  // why the window could not be opened
};

MachineState machine;
std::atomic<bool> close_requested{false};

struct sigaction previous_segv, previous_abrt;

Backend& backend() {
    if (!machine.backend) {
        const char* name = settings().video == Settings::Video::Sdl ? "sdl" : "headless";
        const VideoDriver* driver = find_driver(video_drivers(), name);
        // A program built without a window runs headless whatever PC_VIDEO says.
        machine.backend = (driver ? driver : &video_drivers().back())->open();
    }
    return *machine.backend;
}

std::atomic<int> close_signal{0};

// Written by the close signals, so a main thread asleep in wait_for_host wakes at once
// whichever thread the signal reached.
int wake_fd() {
    static const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    return fd;
}

void wake_main_thread() {
    const uint64_t one = 1;
    if (wake_fd() >= 0 && write(wake_fd(), &one, sizeof one) < 0) {
        // Full (a wake is already pending) or no eventfd: nothing more to do.
    }
}

uint64_t steady_now_ns() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch()).count());
}

// How long an idle poll may sleep: until the next thing the program can be waiting for.
// The time of day the programs read changes each second (the saver's countdown, the
// clock's hands); a little after the change, since the libc's time() follows a coarse
// clock. Besides: the script's next command, the program's own timer ticks and a picture
// the refresh limit held back; and host events, which end the wait at once.
uint64_t quiet_wait_ns() {
    constexpr uint64_t SECOND = 1000000000, AFTER_THE_SECOND = 5000000;
    timespec wall{};
    clock_gettime(CLOCK_REALTIME, &wall);
    uint64_t wait = SECOND - static_cast<uint64_t>(wall.tv_nsec) + AFTER_THE_SECOND;
    const uint64_t now = now_ns();
    const uint64_t script_due = script_next_due_ns();
    if (script_due != UINT64_MAX) wait = std::min(wait, script_due > now ? script_due - now : 0);
    // A little after the program's tick, so its handler has the machine lock first and the
    // loop wakes to what it did.
    constexpr uint64_t AFTER_THE_TICK = 500000;
    const uint64_t tick = pit_next_program_tick_ns();
    if (tick != UINT64_MAX) {
        const uint64_t steady = steady_now_ns();
        wait = std::min(wait, tick + AFTER_THE_TICK > steady ? tick + AFTER_THE_TICK - steady : 0);
    }
    return wait;
}

// A frame changed but was held back by the refresh limit: the wait ends when it may be shown.
uint64_t refresh_due_ns() {
    if (!machine.shown_any || !backend().shows_frames()) return UINT64_MAX;
    if (video_generation() == machine.shown_video && mouse_generation() == machine.shown_mouse)
        return UINT64_MAX;
    const auto due = machine.last_present + std::chrono::microseconds(1000000 / 60);
    const auto now = std::chrono::steady_clock::now();
    return due > now ? static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(due - now).count())
                     : 0;
}

// The wait of an idle poll: short while the program still draws or a button is held (a
// saver's effect, a held arrow repeating), so such loops keep the pace of a fast PC;
// otherwise the poll loop is idle and sleeps until something happens.
uint64_t idle_wait_ns() {
    const uint64_t video = video_generation(), mouse = mouse_generation();
    const bool quiet = video == machine.waited_video && mouse == machine.waited_mouse &&
                       !mouse_button_held() && key_queue_length() == 0;
    machine.waited_video = video;
    machine.waited_mouse = mouse;
    return quiet ? std::min(quiet_wait_ns(), refresh_due_ns()) : IDLE_WAIT_NS;
}

// The close runs at the next input poll; a program that polls no more (a hung test, a long
// conversion) is ended by the signal's own default action when it comes a second time.
void on_close_signal(int sig) {
    if (close_requested.load()) {
        signal(sig, SIG_DFL);
        raise(sig);
        return;
    }
    close_signal.store(sig);
    close_requested.store(true);
    wake_main_thread();
}

void on_crash(int sig) {
    sound_emergency_stop();
    // Hand the signal to whoever had it before (the default action, or a sanitizer's
    // report); it is delivered again once this handler returns.
    sigaction(sig, sig == SIGSEGV ? &previous_segv : &previous_abrt, nullptr);
    raise(sig);
}

void install_signals() {
    struct sigaction close_action {};
    close_action.sa_handler = on_close_signal;
    sigemptyset(&close_action.sa_mask);
    close_action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &close_action, nullptr);
    sigaction(SIGTERM, &close_action, nullptr);

    struct sigaction crash_action {};
    crash_action.sa_handler = on_crash;
    sigemptyset(&crash_action.sa_mask);
    sigaction(SIGSEGV, &crash_action, &previous_segv);
    sigaction(SIGABRT, &crash_action, &previous_abrt);
}

void run_close() {
    close_requested.store(false);
    if (machine.closing) return;
    machine.closing = true;
    if (machine.close_handler) {
        machine.close_handler();
        machine.closing = false;
        return;
    }
    shutdown();
    // Ended by a signal, the status says so (a killed test must never look like a pass).
    const int sig = close_signal.load();
    std::exit(sig ? 128 + sig : 0);
}

void refresh_window() {
    Backend& b = backend();
    if (!b.shows_frames()) return;
    const uint64_t video = video_generation();
    const uint64_t mouse = mouse_generation();
    if (machine.shown_any && video == machine.shown_video && mouse == machine.shown_mouse) return;
    const auto now = std::chrono::steady_clock::now();
    if (machine.shown_any && now - machine.last_present < std::chrono::microseconds(1000000 / 60))
        return;
    const std::vector<uint32_t> rgb = screen_rgb();
    b.present(rgb.data());
    machine.shown_video = video;
    machine.shown_mouse = mouse;
    machine.shown_any = true;
    machine.last_present = now;
}

}  // namespace

void lock() { machine_mutex().lock(); }
void unlock() { machine_mutex().unlock(); }

void boot(const char* program_name) {
    machine.name = program_name && *program_name ? program_name : "pc";
    load_settings();
    clock_reset();
    machine.backend.reset();
    script_close();
    if (!settings().script.empty()) script_open(settings().script.c_str());
    if (!machine.exit_registered) {
        wake_fd();  // made here, never first in a signal handler
        std::atexit(shutdown);
        install_signals();
        machine.exit_registered = true;
    }
    machine.booted = true;
}

void shutdown() {
    playback_devices_shutdown();
    if (machine.backend) {
        machine.backend->graphics_off();
        machine.backend.reset();
    }
    machine.shown_any = false;
    script_close();
    machine.booted = false;
}

void set_close_handler(void (*handler)()) { machine.close_handler = handler; }

void request_close() { close_requested.store(true); }

bool wait_for_host(int host_fd, uint64_t ns) {
    pollfd fds[2] = {{wake_fd(), POLLIN, 0}, {host_fd, POLLIN, 0}};
    const nfds_t count = host_fd >= 0 ? 2 : 1;
    const timespec timeout{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    if (ppoll(fds, count, &timeout, nullptr) <= 0) return false;
    if (fds[0].revents & POLLIN) {
        uint64_t wakes;
        if (read(wake_fd(), &wakes, sizeof wakes) < 0) {
            // Another reader took it: the wake has done its work.
        }
    }
    return count == 2 && (fds[1].revents & POLLIN);
}

void host_sleep(uint64_t ns) { backend().pump(std::min(ns, refresh_due_ns())); }

void poll_host(bool idle) {
    ++machine.polls;
    const bool virtual_time = clock_is_virtual();
    // In real time every tenth poll that finds nothing waits for the host (idle_wait_ns);
    // a poll that finds something wakes no one.
    const uint64_t wait =
        idle && !virtual_time && ++machine.idle_polls % IDLE_POLLS_PER_WAIT == 0 ? idle_wait_ns() : 0;
    backend().pump(wait);
    if (close_requested.load()) run_close();
    script_feed(idle);
    if (idle && virtual_time) clock_advance(IDLE_POLL_NS);
    refresh_window();
}

uint64_t poll_count() { return machine.polls; }

const char* program_name() { return machine.name.c_str(); }

bool booted() { return machine.booted; }

bool host_graphics_on() {
    machine.shown_any = false;
    machine.graphics_error.clear();
    return backend().graphics_on(machine.graphics_error);
}

const std::string& host_graphics_error() { return machine.graphics_error; }

void host_graphics_off() {
    backend().graphics_off();
    machine.shown_any = false;
}

}  // namespace pc
