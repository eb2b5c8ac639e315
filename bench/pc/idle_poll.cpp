// CPU time of a program that waits for a key in a kbhit loop, in real time: a dialog
// left open must not keep a core busy. Goal: under 0.3 s of CPU for 10 s of waiting.
//   bench_pc_idle_poll [seconds]        (PC_VIDEO=sdl to measure with a window)
#include "bench/cpu_time.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "pc/clock.h"
#include "pc/hw/keyboard.h"
#include "pc/machine.h"
#include "pc/hw/vga.h"

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    setenv("PC_VIDEO", "headless", 0);
    setenv("PC_CLOCK", "real", 1);
    setenv("PC_SOUND", "none", 0);
    setenv("PC_MIDI", "none", 0);
    pc::boot("bench_pc_idle_poll");
    if (pc::graph_open() != 0) return 1;
    pc::poll_host(false);  // the dialog's picture is shown; from here on nothing changes
    const double cpu_before = cpu_seconds();
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    unsigned long polls = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (pc::kbhit()) pc::getch();
        ++polls;
    }
    const double cpu = cpu_seconds() - cpu_before;
    std::printf("idle kbhit loop: %.1f s waited, %lu polls, %.3f s CPU (%.3f s per 10 s; goal < 0.3)\n",
                seconds, polls, cpu, cpu * 10.0 / seconds);
    pc::graph_close();
    return 0;
}
