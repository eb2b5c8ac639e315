// The resident driver from its callers' side, with the real mpu60 in a runtime folder of
// the benchmark's own:
//   - time from a client's call to the note-on bytes at the sink (a MIDI log into a pipe
//     whose lines are stamped as they arrive): median, 99th percentile and worst of 10,000
//     calls; goal under 0.3 ms at the 99th percentile (one MIDI byte on the wire, 0.32 ms)
//   - calls per second from one client and from eight at once
//   - the service's CPU time while idle for 10 s; goal under 0.05 s, and after a tune with an
//     audio device (which closes after 2 s of silence) under 0.02 s
//   bench_mpu60 [idle seconds]
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "int60/int60.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

fs::path folder;

// Starts mpu60 with these settings and returns the pid of the copy at the socket.
pid_t start(const std::vector<std::string>& settings) {
    pid_t child = fork();
    if (child == 0) {
        for (const std::string& s : settings) putenv(const_cast<char*>(s.c_str()));
        execl(MPU60_BIN, MPU60_BIN, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0x60) return -1;
    char path[sizeof(sockaddr_un::sun_path)];
    if (int60_socket_path(path, sizeof path, 0) != 0) return -1;
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path);
    pid_t pid = -1;
    ucred peer{};
    socklen_t length = sizeof peer;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0)
        pid = peer.pid;
    close(fd);
    return pid;
}

void stop(pid_t pid) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 300 && fs::exists("/proc/" + std::to_string(pid) + "/cwd"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// CPU time of all the process's threads in seconds, to the nanosecond the scheduler counts.
double cpu_of(pid_t pid) {
    uint64_t ns = 0;
    std::error_code error;
    for (const fs::directory_entry& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream in(task.path() / "schedstat");
        uint64_t on_cpu = 0;
        if (in >> on_cpu) ns += on_cpu;
    }
    return static_cast<double>(ns) / 1e9;
}

long threads_of(pid_t pid) {
    std::error_code error;
    long n = 0;
    for (auto it = fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error); it != fs::directory_iterator();
         ++it)
        ++n;
    return n;
}

int60_regs note(int i) {
    int60_regs regs{};
    regs.ax = static_cast<uint16_t>(i % 16 << 8 | i % 128);
    regs.bx = static_cast<uint16_t>(i % 127 + 1);
    return regs;
}

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void latency() {
    const fs::path fifo = folder / "midi.fifo";
    mkfifo(fifo.c_str(), 0600);
    // Open for writing too, so that reads wait for the service instead of ending at once.
    int reader = open(fifo.c_str(), O_RDWR);
    pid_t pid = start({"PC_SOUND=none", "PC_MIDI=log:" + fifo.string()});
    if (pid < 0 || reader < 0) {
        std::printf("latency: the service did not start\n");
        return;
    }
    constexpr int CALLS = 10000;
    std::vector<Clock::time_point> sent(CALLS), arrived(CALLS);
    std::atomic<int> lines{0};
    std::thread stamp([&] {
        char buffer[4096];
        while (lines.load() < CALLS) {
            ssize_t got = read(reader, buffer, sizeof buffer);
            if (got <= 0) break;
            const Clock::time_point now = Clock::now();
            for (ssize_t i = 0; i < got; ++i)
                if (buffer[i] == '\n' && lines.load() < CALLS) arrived[lines.fetch_add(1)] = now;
        }
    });
    int60_connection* c = int60_open();
    std::vector<double> returned;
    for (int i = 0; i < CALLS && c; ++i) {
        int60_regs regs = note(i);
        sent[i] = Clock::now();
        int60_call(c, &regs);
        returned.push_back(ms(Clock::now() - sent[i]));
        // one call at a time at the sink: the next starts when this one has arrived
        while (lines.load() <= i) std::this_thread::yield();
    }
    int60_close(c);
    stamp.join();
    close(reader);
    std::vector<double> at_sink;
    for (int i = 0; i < lines.load(); ++i) at_sink.push_back(ms(arrived[i] - sent[i]));
    auto report = [](const char* what, std::vector<double> v) {
        if (v.empty()) return;
        std::sort(v.begin(), v.end());
        std::printf("%s over %zu calls: median %.3f ms, 99th percentile %.3f ms, worst %.3f ms\n", what, v.size(),
                    v[v.size() / 2], v[v.size() * 99 / 100], v.back());
    };
    report("call to note-on at the sink", at_sink);
    std::printf("  (goal: under 0.3 ms at the 99th percentile)\n");
    report("call to its return", returned);
    stop(pid);
}

constexpr auto SPAN = std::chrono::seconds(2);

void throughput() {
    pid_t pid = start({"PC_SOUND=none", "PC_MIDI=log:/dev/null"});
    if (pid < 0) return;
    for (int clients : {1, 8}) {
        std::atomic<long> calls{0};
        std::vector<std::thread> threads;
        const Clock::time_point begin = Clock::now();
        for (int t = 0; t < clients; ++t)
            threads.emplace_back([&calls, begin] {
                int60_connection* c = int60_open();
                for (int i = 0; c && Clock::now() - begin < SPAN; ++i) {
                    int60_regs regs = note(i);
                    if (int60_call(c, &regs) == INT60_DONE) calls.fetch_add(1);
                }
                int60_close(c);
            });
        for (std::thread& t : threads) t.join();
        const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        std::printf("%d client%s at once: %.0f calls per second\n", clients, clients > 1 ? "s" : "",
                    static_cast<double>(calls.load()) / seconds);
    }
    stop(pid);
}

// The CPU time the process takes over the next `seconds`.
double cpu_over(pid_t pid, double seconds) {
    const double before = cpu_of(pid);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    return cpu_of(pid) - before;
}

void idle(double seconds, const char* what, const std::vector<std::string>& settings) {
    pid_t pid = start(settings);
    if (pid < 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the synthesizer loads, if any
    const double cpu = cpu_over(pid, seconds);
    std::printf("idle for %.0f s, %s: %.3f s CPU (%.3f s per 10 s; goal < 0.05)\n", seconds, what, cpu,
                cpu * 10.0 / seconds);
    stop(pid);
}

// A short tune through the synthesizer, then the same measure once the last note, its
// reverb and the two seconds after which the audio device closes have passed.
void idle_after_tune(double seconds, const char* what, const std::vector<std::string>& settings) {
    pid_t pid = start(settings);
    if (pid < 0) return;
    const long idle_threads = threads_of(pid);
    int60_connection* c = int60_open();
    for (int i = 0; c && i < 8; ++i) {
        int60_regs on{};
        on.ax = static_cast<uint16_t>(60 + 2 * i);
        on.bx = 100;
        int60_call(c, &on);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        int60_regs off = on;
        off.bx = 0;
        int60_call(c, &off);
    }
    int60_close(c);
    // The synthesizer's reverb dies away, then after two seconds of silence the audio
    // device closes and its thread ends.
    const auto threads = [pid] { return threads_of(pid); };
    const long playing = threads();
    if (playing <= idle_threads) {
        std::printf("after a tune, %s: no audio device\n", what);
        stop(pid);
        return;
    }
    const Clock::time_point quiet = Clock::now();
    while (threads() >= playing && Clock::now() - quiet < std::chrono::seconds(30))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::printf("after a tune, %s: the audio device closed %.1f s after the last note\n", what,
                std::chrono::duration<double>(Clock::now() - quiet).count());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double cpu = cpu_over(pid, seconds);
    std::printf("idle for %.0f s after a tune, %s: %.3f s CPU (%.3f s per 10 s; goal < 0.02)\n", seconds, what, cpu,
                cpu * 10.0 / seconds);
    stop(pid);
}

}  // namespace

int main(int argc, char** argv) {
    const double idle_seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    folder = fs::temp_directory_path() / ("bench-mpu60-" + std::to_string(getpid()));
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    latency();
    throughput();
    idle(idle_seconds, "no sound", {"PC_SOUND=none", "PC_MIDI=none"});
    idle(idle_seconds, "synthesizer into the audio device", {"PC_SOUND=sdl", "PC_MIDI=fluidsynth"});
    // Where the host has no sound card, SDL's dummy device pulls the stream as a card would.
    idle(idle_seconds, "synthesizer into SDL's dummy audio device",
         {"PC_SOUND=sdl", "PC_MIDI=fluidsynth", "SDL_AUDIODRIVER=dummy"});
    idle_after_tune(idle_seconds, "synthesizer into the audio device", {"PC_SOUND=sdl", "PC_MIDI=fluidsynth"});
    idle_after_tune(idle_seconds, "synthesizer into SDL's dummy audio device",
                    {"PC_SOUND=sdl", "PC_MIDI=fluidsynth", "SDL_AUDIODRIVER=dummy"});
    fs::remove_all(folder);
    return 0;
}
