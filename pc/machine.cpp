// Start and end of the software PC, the host loop and the one machine lock.
#include "pc/machine.h"

#include <atomic>
#include <chrono>
#include <csignal>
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

void poll_host(bool idle) {
    ++machine.polls;
    const bool virtual_time = clock_is_virtual();
    // In real time every tenth poll that finds nothing waits up to 1 ms for the host: a
    // waiting dialog sleeps, while loops that count their polls (a held arrow's repeat, a
    // saver effect that looks for a key after every pixel) keep the pace of a fast PC.
    const bool wait = idle && !virtual_time && ++machine.idle_polls % IDLE_POLLS_PER_WAIT == 0;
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
