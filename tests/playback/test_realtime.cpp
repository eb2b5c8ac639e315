// Playback in real time: the timer thread runs the tick handler while the main thread
// draws and switches outputs, as melkonv's loop does. Built with MELODIAR_TSAN this is the
// case that shows the two never race:
//   cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DMELODIAR_TSAN=ON
//   cmake --build build-tsan --target playback_tests
//   OMP_NUM_THREADS=1 build-tsan/bin/playback_tests --gtest_filter='*RealTime*'
// (OMP_NUM_THREADS=1 keeps the synthesizer's soundfont loader from starting OpenMP
// threads, whose uninstrumented library the sanitizer cannot follow.)
#include "melkonv/play/klaviatur.h"
#include "playback_env.h"
#include "tests/support/realtime.h"

#include <sched.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace playback_test {
namespace {

TEST_F(PlaybackTest, RealTimePlaybackBesideTheMainLoop) {
    configure("log", "log", "real");
    klaviatur(KlavX, KlavY);
    set_melody({{1, 2, 261}, {3, 2, 293}, {HOEHE_STUMM, 0}, {5, 2, 329}, {HOEHE_PAUSE, 2},
                {6, 2, 349}, {8, 2, 392}, {10, 2, 440}, {12, 2, 493}, {13, 2, 523}});
    FFreq = 300;
    Freq = 120;
    pc::clock_reset();
    StelleTimerEin(NeuerTimer);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int passes = 0;
    while (pc::getvect(8) == NeuerTimer && std::chrono::steady_clock::now() < give_up) {
        klaviatur(KlavX, KlavY);           // the screen redrawn while keys are marked
        pc::disable();
        midid = passes % 2;                // the outputs switched back and forth
        pcpieps = !midid;
        pc::enable();
        ++passes;
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    ASSERT_NE(pc::getvect(8), NeuerTimer) << "playback did not end";
    EXPECT_EQ(ZZZ, 0);
    EXPECT_EQ(pc::pit_divisor(), 65536u);
    // Every note started on one output or the other, in order.
    auto speaker = sound_events();
    auto midi = midi_events();
    int started = 0;
    for (const Event& e : speaker) started += e.text.rfind("sound ", 0) == 0;
    for (const Event& e : midi) started += e.text.size() == 8 && e.text.substr(0, 2) == "90" && e.text.substr(6) == "7f";
    EXPECT_EQ(started, 8);
    pc::playback_devices_shutdown();
}

// Threads of this process that run under SCHED_FIFO now.
int fifo_threads() {
    int n = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        n += (sched_getscheduler(static_cast<pid_t>(std::stol(task.path().filename().string()))) &
              ~SCHED_RESET_ON_FORK) == SCHED_FIFO;
    return n;
}

// Waits up to a second for `want` threads under SCHED_FIFO.
bool fifo_threads_become(int want) {
    for (int i = 0; i < 100 && fifo_threads() != want; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return fifo_threads() == want;
}

TEST_F(PlaybackTest, TimerThreadIsRealTimeWhilePlayingOnly) {
    if (!test_support::realtime_allowed()) GTEST_SKIP() << "this machine grants no real-time scheduling";
    configure("log", "log", "real");
    Klaviatura = 0;
    set_melody({{1, 400, 261}});
    pc::clock_reset();
    StelleTimerEin(NeuerTimer);
    EXPECT_TRUE(fifo_threads_become(1)) << "the timer thread while the melody plays";
    KorrigiereTimer();
    EXPECT_TRUE(fifo_threads_become(0)) << "at the standard rate again";
    pc::playback_devices_shutdown();
}

}  // namespace
}  // namespace playback_test
