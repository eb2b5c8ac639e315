// Time from the start of a program to its first picture: boot, then the graphics mode
// (on the headless backend: graph_open returning; with PC_VIDEO=sdl: the first frame
// presented by the first poll).
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "pc/machine.h"
#include "pc/hw/vga.h"

int main() {
    setenv("PC_VIDEO", "headless", 0);
    setenv("PC_SOUND", "none", 0);
    setenv("PC_MIDI", "none", 0);
    const auto start = std::chrono::steady_clock::now();
    pc::boot("bench_pc_boot_to_frame");
    const auto booted = std::chrono::steady_clock::now();
    if (pc::graph_open() != 0) return 1;
    pc::poll_host(false);  // presents the first frame when there is a window
    const auto shown = std::chrono::steady_clock::now();
    using ms = std::chrono::duration<double, std::milli>;
    std::printf("boot: %.3f ms, boot to first frame: %.3f ms\n", ms(booted - start).count(),
                ms(shown - start).count());
    pc::graph_close();
    return 0;
}
