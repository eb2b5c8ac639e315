// Real-time playback: how exactly the notes start, how long a note takes to reach the
// audio stream, and what playing costs in CPU time.
//
//   playback_bench [seconds]          (default 32)
//   playback_bench --busy [seconds]   (default 60)
//
// Run 1 plays a melody of that length through the MPU-401 into the MIDI log and compares
// every note-on with its ideal time, tick number x 1/Freq from the start. Run 2 plays it
// on the speaker into an SDL audio device (the dummy driver when the host has none) and
// reports the time from a note's tick to the first audio buffer rendered after it. Run 3
// plays it through the MPU-401 into the embedded synthesizer, started cold and after a
// tone on the speaker (as melkonv's demo melody plays one), and reports the longest time
// one tick handler ran (holding the machine lock) and when the first note reached the
// synthesizer.
//
// With --busy only run 1 is made, twice (the main loop idle, then working under the machine
// lock as melkonv's does) while every core of the machine runs a
// busy loop of a process of its own (as a build or a browser would keep them); the report
// says which scheduling the timer thread was granted.
#include "bench/cpu_time.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "melkonv/core/zustand.h"
#include "melkonv/play/sequenzer.h"
#include "pc/io/audio.h"
#include "pc/clock.h"
#include "pc/devices.h"
#include "pc/io/realtime.h"
#include "pc/machine.h"
#include "pc/io/midi.h"
#include "pc/hw/vga.h"
#include "pc/hw/pic.h"
#include "pc/settings.h"
#include "pc/hw/speaker.h"

int TastaturZeichen = -1;

namespace {

// A tune of the given length at tempo 100: eighths, sixteenths, quarters, a rest now and
// then and a bar line (an entry without time) after every fourth note.
std::vector<uint64_t> build_melody(double seconds) {
    const int16_t lengths[] = {12, 6, 6, 12, 24, 6, 6, 12};
    std::vector<uint64_t> onset_ticks;
    uint64_t tick = 1;
    int i = 0;
    while (tick < seconds * Freq && i < static_cast<int>(MELO_GROESSE) - 3) {
        int16_t lang = lengths[i % 8];
        if (i % 11 == 10) {
            melo[i] = EsACnoten{};
            melo[i].hoehe = HOEHE_PAUSE;
            melo[i].lang = lang;
        } else if (i % 5 == 4) {
            melo[i] = EsACnoten{};
            melo[i].hoehe = HOEHE_STUMM;
            lang = 1;
        } else {
            melo[i] = EsACnoten{};
            melo[i].hoehe = static_cast<int16_t>(1 + (i * 7) % 24);
            melo[i].freq = static_cast<int16_t>(261.63 * std::pow(2.0, (melo[i].hoehe - 1) / 12.0));
            melo[i].lang = lang;
            onset_ticks.push_back(tick);
        }
        tick += static_cast<uint64_t>(lang);
        ++i;
    }
    melo[i].hoehe = HOEHE_ENDE;
    return onset_ticks;
}

struct Run {
    uint64_t start_ns;
    double wall_s, cpu_s;
};

// When each tick reached the handler, on the software PC's clock, and how long the
// longest one ran.
std::vector<uint64_t> tick_times;
uint64_t longest_tick_ns = 0;
void timed_tick() {
    const uint64_t start = pc::now_ns();
    tick_times.push_back(start);
    NeuerTimer();
    longest_tick_ns = std::max(longest_tick_ns, pc::now_ns() - start);
}

// With `drawing`, the main loop works as melkonv's does while it polls its controls: it
// reads a row of the screen under the machine lock (some tens of microseconds, about one
// drawing of a key) between polls. Otherwise it idles.
Run play_through(bool drawing = false) {
    ZZZ = 0;
    ZZaehler = 1;
    Zaehler = 1;
    tick_times.clear();
    tick_times.reserve(100000);
    longest_tick_ns = 0;
    const double cpu0 = cpu_seconds();
    const auto wall0 = std::chrono::steady_clock::now();
    const uint64_t start = pc::now_ns();
    StelleTimerEin(timed_tick);
    while (pc::getvect(pc::TIMER_VECTOR) == timed_tick) {
        pc::poll_host(true);
        if (!drawing) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        pc::Guard guard;
        for (int x = 0; x < pc::SCREEN_W; ++x) pc::getpixel(x, 0);
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    return {start, wall, cpu_seconds() - cpu0};
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

void timing_run(double seconds, bool drawing = false) {
    const std::string log = "/tmp/playback_bench_midi_" + std::to_string(getpid()) + ".log";
    setenv("PC_SOUND", "none", 1);
    setenv("PC_MIDI", ("log:" + log).c_str(), 1);
    pc::load_settings();
    pc::playback_devices_reset();
    midid = 1;
    pcpieps = 0;
    std::vector<uint64_t> ticks = build_melody(seconds);
    Run run = play_through(drawing);

    std::ifstream in(log);
    std::string line;
    std::vector<double> onsets_ms;
    while (std::getline(in, line))
        if (line.size() > 11 && line.compare(11, 2, "90") == 0 && line.compare(line.size() - 2, 2, "7f") == 0)
            onsets_ms.push_back(std::stod(line));
    std::remove(log.c_str());
    if (onsets_ms.size() != ticks.size()) {
        std::printf("notes started: %zu, expected %zu\n", onsets_ms.size(), ticks.size());
        return;
    }
    // Against the ideal tick of 1/Freq, and against the timer's own period (the divisor
    // 1193180 / Freq is an integer, so its ticks are slightly shorter than 1/Freq).
    const double start_ms = static_cast<double>(run.start_ns) / 1e6;
    const double period_ideal = 1000.0 / Freq, period_pit = 1000.0 * (1193180 / Freq) / 1193180.0;
    std::vector<double> err_ideal, err_pit;
    for (size_t i = 0; i < ticks.size(); ++i) {
        double t = onsets_ms[i] - start_ms;
        err_ideal.push_back(std::fabs(t - static_cast<double>(ticks[i]) * period_ideal));
        err_pit.push_back(std::fabs(t - static_cast<double>(ticks[i]) * period_pit));
    }
    // Drift: the least-squares slope of the signed error over the run, times its length.
    auto drift = [&](double period) {
        double n = static_cast<double>(ticks.size()), sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (size_t i = 0; i < ticks.size(); ++i) {
            double x = static_cast<double>(ticks[i]) * period;
            double y = onsets_ms[i] - start_ms - x;
            sx += x, sy += y, sxx += x * x, sxy += x * y;
        }
        double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
        return slope * static_cast<double>(ticks.back()) * period;
    };
    // How late each tick reached the handler after its due time.
    const double divisor = 1193180 / Freq;
    std::vector<double> late;
    for (size_t k = 0; k < tick_times.size(); ++k)
        late.push_back(static_cast<double>(tick_times[k] - run.start_ns) / 1e6 -
                       static_cast<double>(k + 1) * 1000.0 * divisor / 1193180.0);
    std::printf("MIDI log, tempo %u (Freq %u Hz), %zu notes over %.1f s, the main loop %s\n", FFreq, Freq, ticks.size(),
                run.wall_s, drawing ? "reading the screen under the machine lock" : "idle");
    std::printf("  onset error vs tick x 1/Freq:     median %.3f ms, 99th %.3f ms, worst %.3f ms, drift %+.3f ms\n",
                percentile(err_ideal, 0.5), percentile(err_ideal, 0.99), percentile(err_ideal, 1.0), drift(period_ideal));
    std::printf("  onset error vs tick x timer period: median %.3f ms, 99th %.3f ms, worst %.3f ms, drift %+.3f ms\n",
                percentile(err_pit, 0.5), percentile(err_pit, 0.99), percentile(err_pit, 1.0), drift(period_pit));
    std::printf("  tick lateness (%zu ticks):         median %.3f ms, 99th %.3f ms, worst %.3f ms\n", late.size(),
                percentile(late, 0.5), percentile(late, 0.99), percentile(late, 1.0));
    std::printf("  CPU time while playing: %.3f s (%.2f %% of one core)\n", run.cpu_s, 100.0 * run.cpu_s / run.wall_s);
    const pc::Scheduling got = pc::realtime_granted();
    std::printf("  timer thread: %s\n", got == pc::Scheduling::RealTime ? "real-time scheduling granted (SCHED_FIFO)"
                                     : got == pc::Scheduling::Raised   ? "real-time refused, nice value lowered"
                                                                        : "real-time refused, ordinary thread");
}

// One process per core that spins until it is killed.
std::vector<pid_t> keep_every_core_busy() {
    std::vector<pid_t> spinners;
    for (long i = 0; i < sysconf(_SC_NPROCESSORS_ONLN); ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the benchmark
            volatile unsigned long n = 0;
            for (;;) n = n + 1;
        }
        spinners.push_back(pid);
    }
    return spinners;
}

void latency_run(double seconds) {
    if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("PC_SOUND", "sdl", 1);
    setenv("PC_MIDI", "none", 1);
    pc::load_settings();
    pc::playback_devices_reset();
    midid = 0;
    pcpieps = 1;
    build_melody(seconds);
    Run run = play_through();
    pc::AudioLatency latency = pc::audio_latency();
    if (!latency.device_frames) {
        std::printf("speaker: no audio device could be opened\n");
        return;
    }
    std::printf("speaker into SDL audio (%s driver, %u-frame buffer = %.1f ms), %.1f s\n",
                std::getenv("SDL_AUDIODRIVER"), latency.device_frames,
                1000.0 * latency.device_frames / pc::AUDIO_RATE, run.wall_s);
    std::printf("  tick -> first audio buffer: mean %.3f ms, worst %.3f ms over %llu changes\n",
                latency.changes ? static_cast<double>(latency.total_ns) / static_cast<double>(latency.changes) / 1e6 : 0.0,
                static_cast<double>(latency.worst_ns) / 1e6, static_cast<unsigned long long>(latency.changes));
    std::printf("  CPU time while playing: %.3f s (%.2f %% of one core)\n", run.cpu_s, 100.0 * run.cpu_s / run.wall_s);
}

void synthesizer_run(double seconds, bool tone_first) {
    std::string font = pc::installed_soundfont();
    if (font.empty()) {
        std::printf("synthesizer: no General MIDI soundfont installed\n");
        return;
    }
    if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("PC_SOUND", "sdl", 1);
    setenv("PC_MIDI", ("fluidsynth:" + font).c_str(), 1);
    pc::load_settings();
    pc::playback_devices_reset();
    if (tone_first) {
        pc::sound(440);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        pc::nosound();
    }
    midid = 1;
    pcpieps = 0;
    build_melody(seconds);
    const auto wall0 = std::chrono::steady_clock::now();
    Run run = play_through();
    pc::midi_wait_until_ready();
    std::printf("MIDI into the embedded synthesizer, %s, %.1f s\n",
                tone_first ? "after half a second of a speaker tone" : "started cold", run.wall_s);
    std::printf("  longest tick handler (machine lock held): %.3f ms\n", static_cast<double>(longest_tick_ns) / 1e6);
    std::printf("  soundfont ready %.1f ms after the start, first note played %.1f ms after its tick\n",
                std::chrono::duration<double, std::milli>(pc::midi_ready_time() - wall0).count(),
                std::max(0.0, std::chrono::duration<double, std::milli>(pc::midi_ready_time() - wall0).count() -
                                  1000.0 / Freq));
    std::printf("  CPU time while playing: %.3f s (%.2f %% of one core)\n", run.cpu_s, 100.0 * run.cpu_s / run.wall_s);
}

}  // namespace

int main(int argc, char** argv) {
    const bool busy = argc > 1 && std::string(argv[1]) == "--busy";
    const int number_at = busy ? 2 : 1;
    const double seconds = argc > number_at ? std::atof(argv[number_at]) : busy ? 60.0 : 32.0;
    setenv("PC_VIDEO", "headless", 1);
    setenv("PC_CLOCK", "real", 1);
    pc::boot("playback_bench");
    FFreq = 100;
    Freq = 40;
    if (busy) {
        std::vector<pid_t> spinners = keep_every_core_busy();
        std::printf("every core busy (%zu spinning processes)\n", spinners.size());
        timing_run(seconds);
        timing_run(seconds, true);
        for (pid_t pid : spinners) kill(pid, SIGKILL);
        for (pid_t pid : spinners) waitpid(pid, nullptr, 0);
        pc::shutdown();
        return 0;
    }
    timing_run(seconds);
    latency_run(std::min(seconds, 10.0));
    synthesizer_run(std::min(seconds, 5.0), false);
    synthesizer_run(std::min(seconds, 5.0), true);
    pc::shutdown();
    return 0;
}
