// Time of a full-screen laser printout and a full-screen needle printout, into a file and
// into the virtual printer (PDF and PNG pages), each with the printer ended (its pages out).
// The wall clock includes the key check between rows: in real time an input poll that finds
// nothing waits up to 1 ms every tenth time, as every waiting loop does.
//   bench_print [runs]     (run from the build's bin folder, beside the fonts)
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "bench/cpu_time.h"
#include "gra/gra.h"
#include "pc/dos/prn.h"
#include "pc/machine.h"
#include "pc/settings.h"

int TastaturZeichen = -1;

namespace {

// A busy screen: text over the whole height, lines and circles.
void bild() {
    GrClear(0);
    for (int y = 0; y < 470; y += 18) GrTextxy(4, y, "Ein Lied, ein Lied, \x84\x94\x81 - Volkslieder aus aller Welt 1234567890", 1, 0);
    for (int i = 0; i < 640; i += 40) GrLine(i, 0, 639 - i, 479, 3 + i % 12);
    for (int r = 20; r < 240; r += 30) GrCircle(320, 240, r, 14);
}

double messen(const std::string& drucker, const std::function<int()>& auftrag, int laeufe, double& cpu) {
    double best = 1e9;
    cpu = 1e9;
    for (int i = 0; i < laeufe; ++i) {
        setenv("PC_PRINTER", drucker.c_str(), 1);
        pc::load_settings();
        bild();
        const double c0 = cpu_seconds();
        const auto t0 = std::chrono::steady_clock::now();
        auftrag();
        pc::prn_close();
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        best = std::min(best, t);
        cpu = std::min(cpu, cpu_seconds() - c0);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const int laeufe = argc > 1 ? std::atoi(argv[1]) : 5;
    setenv("PC_VIDEO", "headless", 1);
    setenv("PC_CLOCK", "real", 1);
    setenv("PC_SOUND", "none", 1);
    setenv("PC_MIDI", "none", 1);
    char ordner[] = "/tmp/bench_druckXXXXXX";
    if (!mkdtemp(ordner)) return 1;
    const std::string o = ordner;
    pc::boot("bench_print");
    GrInit();
    struct Auftrag {
        const char* name;
        std::function<int()> drucken;
    } auftraege[] = {
        {"laser 100 dpi", [] { setzelaserdpi(1); return laserdrucke(0, 0, 640, 480); }},
        {"laser 300 dpi", [] { setzelaserdpi(3); return laserdrucke(0, 0, 640, 480); }},
        {"needles 24   ", [] { return nadeldruck(0, 0, 640, 480); }},
    };
    const std::string drucker[] = {o + "/PRN.OUT", "pdf:" + o + "/druck.pdf", "png:" + o + "/seiten"};
    std::printf("full-screen printouts, best of %d runs (wall clock, CPU):\n", laeufe);
    for (const Auftrag& a : auftraege)
        for (const std::string& d : drucker) {
            double cpu;
            const double t = messen(d, a.drucken, laeufe, cpu);
            std::printf("  %s into %-4s %8.1f ms  %8.1f ms CPU\n", a.name,
                        d.rfind("pdf:", 0) == 0 ? "pdf" : d.rfind("png:", 0) == 0 ? "png" : "file", t * 1e3, cpu * 1e3);
            std::filesystem::remove(o + "/PRN.OUT");
        }
    GrClose();
    std::filesystem::remove_all(o);
    return 0;
}
