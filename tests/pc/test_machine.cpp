// Tests of the machine: settings, boot, and how a program ends on signals.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "pc/clock.h"
#include "pc/hw/keyboard.h"
#include "pc/machine.h"
#include "pc/settings.h"
#include "tests/pc/pc_env.h"

namespace {

using pc::Settings;
using pc_test::ScopedEnv;

// Checks how the machine reads its settings, guards its lock and reacts to signals. Settings rows
// are put into the environment, read through settings() and compared, together with what appears
// on stderr. The other tests mostly boot a headless machine, raise a signal or run a script, and
// watch when polling passes it on. A close request is only noted when the signal arrives and is
// acted on by a later poll_host, so the order of raise and poll matters. Cases that end the
// process run in a child as death tests.
struct SettingsCase {
    std::vector<std::pair<const char*, const char*>> env;
    bool complains;
    void (*check)(const Settings&);
};

TEST(Settings, DefaultsWithoutAnyVariable) {
    ScopedEnv env({});
    const Settings& s = pc::settings();
    EXPECT_EQ(s.video, Settings::Video::Sdl);
    // 0 stands for no scale chosen; as a given value, PC_SCALE=0 is refused like 5 or 2x.
    EXPECT_EQ(s.scale, 0);
    EXPECT_EQ(s.script, "");
    EXPECT_FALSE(s.virtual_clock);
    EXPECT_EQ(s.sound, "sdl");
    EXPECT_EQ(s.midi, "");
    EXPECT_EQ(s.printer, "PRN.OUT");
    EXPECT_EQ(s.heap, 500000u);
    EXPECT_EQ(s.time, "12:00:00");
}

TEST(Settings, ValuesAndBadValues) {
    // A refused value leaves the setting as if the variable were not there: PC_TIME=8:30:00 gives
    // 12:00:00. That is why PC_CLOCK=fast beside a script still ends in the virtual clock, which
    // the script implies.
    const SettingsCase cases[] = {
        {{{"PC_SCRIPT", "run.txt"}}, false,
         [](const Settings& s) {
             // A script alone also switches to headless video and the virtual clock.
             EXPECT_EQ(s.script, "run.txt");
             EXPECT_EQ(s.video, Settings::Video::Headless);
             EXPECT_TRUE(s.virtual_clock);
         }},
        {{{"PC_SCRIPT", "run.txt"}, {"PC_VIDEO", "sdl"}, {"PC_CLOCK", "real"}}, false,
         [](const Settings& s) {
             // Values given outright win over what the script implies.
             EXPECT_EQ(s.video, Settings::Video::Sdl);
             EXPECT_FALSE(s.virtual_clock);
         }},
        {{{"PC_VIDEO", "headless"}, {"PC_CLOCK", "virtual"}}, false,
         [](const Settings& s) {
             EXPECT_EQ(s.video, Settings::Video::Headless);
             EXPECT_TRUE(s.virtual_clock);
         }},
        {{{"PC_VIDEO", "x11"}}, true, [](const Settings& s) { EXPECT_EQ(s.video, Settings::Video::Sdl); }},
        {{{"PC_CLOCK", "fast"}, {"PC_SCRIPT", "a"}}, true,
         [](const Settings& s) { EXPECT_TRUE(s.virtual_clock); }},
        {{{"PC_SCALE", "3"}}, false, [](const Settings& s) { EXPECT_EQ(s.scale, 3); }},
        {{{"PC_SCALE", "0"}}, true, [](const Settings& s) { EXPECT_EQ(s.scale, 0); }},
        {{{"PC_SCALE", "5"}}, true, [](const Settings& s) { EXPECT_EQ(s.scale, 0); }},
        {{{"PC_SCALE", "2x"}}, true, [](const Settings& s) { EXPECT_EQ(s.scale, 0); }},
        {{{"PC_SOUND", "wav:out.wav"}}, false, [](const Settings& s) { EXPECT_EQ(s.sound, "wav:out.wav"); }},
        {{{"PC_SOUND", "log:"}}, true, [](const Settings& s) { EXPECT_EQ(s.sound, "sdl"); }},
        {{{"PC_SOUND", "beeper"}}, true, [](const Settings& s) { EXPECT_EQ(s.sound, "sdl"); }},
        {{{"PC_MIDI", "alsa:128:0"}}, false, [](const Settings& s) { EXPECT_EQ(s.midi, "alsa:128:0"); }},
        {{{"PC_MIDI", "alsa:Synth:1"}}, false, [](const Settings& s) { EXPECT_EQ(s.midi, "alsa:Synth:1"); }},
        {{{"PC_MIDI", "fluidsynth:/x/gm.sf2"}}, false,
         [](const Settings& s) { EXPECT_EQ(s.midi, "fluidsynth:/x/gm.sf2"); }},
        {{{"PC_MIDI", "none"}}, false, [](const Settings& s) { EXPECT_EQ(s.midi, "none"); }},
        {{{"PC_MIDI", "alsa:128"}}, true, [](const Settings& s) { EXPECT_EQ(s.midi, ""); }},
        {{{"PC_MIDI", "opl3"}}, true, [](const Settings& s) { EXPECT_EQ(s.midi, ""); }},
        {{{"PC_PRINTER", "|lpr -P laser"}}, false,
         [](const Settings& s) { EXPECT_EQ(s.printer, "|lpr -P laser"); }},
        {{{"PC_HEAP", "180000"}}, false, [](const Settings& s) { EXPECT_EQ(s.heap, 180000u); }},
        {{{"PC_HEAP", "-5"}}, true, [](const Settings& s) { EXPECT_EQ(s.heap, 500000u); }},
        {{{"PC_HEAP", "12ab"}}, true, [](const Settings& s) { EXPECT_EQ(s.heap, 500000u); }},
        {{{"PC_TIME", "23:59:59"}}, false, [](const Settings& s) { EXPECT_EQ(s.time, "23:59:59"); }},
        {{{"PC_TIME", "24:00:00"}}, true, [](const Settings& s) { EXPECT_EQ(s.time, "12:00:00"); }},
        {{{"PC_TIME", "8:30:00"}}, true, [](const Settings& s) { EXPECT_EQ(s.time, "12:00:00"); }},
        {{{"PC_TIME", "08:60:00"}}, true, [](const Settings& s) { EXPECT_EQ(s.time, "12:00:00"); }},
        {{{"PC_MPU401", "silent"}}, false, [](const Settings& s) { EXPECT_EQ(s.mpu401, "silent"); }},
        {{{"PC_MPU401", "broken"}}, true, [](const Settings& s) { EXPECT_EQ(s.mpu401, "present"); }},
        {{{"PC_PORTLOG", "ports.log"}}, false, [](const Settings& s) { EXPECT_EQ(s.portlog, "ports.log"); }},
    };
    for (const SettingsCase& c : cases) {
        std::string label;
        for (const auto& [name, value] : c.env) label += std::string(name) + "=" + value + " ";
        SCOPED_TRACE(label);
        // The capture starts before the variables are set, so a complaint is caught whether it
        // comes while they are set or when settings() is called.
        testing::internal::CaptureStderr();
        {
            // The check has to run inside this block, while the row's variables are in force.
            ScopedEnv env(c.env);
            c.check(pc::settings());
        }
        const std::string err = testing::internal::GetCapturedStderr();
        // Only the first pair is looked for in the message, so a row with several variables must
        // put the bad one first, as PC_CLOCK=fast stands before PC_SCRIPT=a.
        if (c.complains) {
            // The message names the variable and its value.
            const auto& [name, value] = c.env.front();
            EXPECT_NE(err.find(std::string(name) + "=" + value), std::string::npos) << err;
        } else {
            EXPECT_EQ(err, "");
        }
    }
}

TEST(Machine, LockIsRecursiveAndExcludesOtherThreads) {
    std::atomic<bool> other_inside{false};
    // Declared outside the block because the join must wait until both guards are gone: joined
    // inside, the thread would wait for the lock and this one for the thread.
    std::thread other;
    {
        pc::Guard outer;
        pc::Guard inner;  // the same thread again: no deadlock
        other = std::thread([&] {
            pc::Guard g;
            other_inside = true;
        });
        // Gives the new thread time to reach its Guard and, if the lock let it through, to set the
        // flag.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(other_inside.load());
    }
    other.join();
    EXPECT_TRUE(other_inside.load());
}

// At namespace scope because the close handler is a lambda without captures.
int closes = 0;

TEST(Machine, CtrlCRunsTheCloseHandlerFromTheNextPoll) {
    ScopedEnv env({{"PC_VIDEO", "headless"}, {"PC_CLOCK", "virtual"}});
    pc::boot("closetest");
    EXPECT_STREQ(pc::program_name(), "closetest");
    closes = 0;
    pc::set_close_handler([] { ++closes; });
    // raise returns only after the signal handler has run, so a count still at 0 shows that the
    // handler did no more than note the request.
    std::raise(SIGINT);
    EXPECT_EQ(closes, 0);  // never inside the signal handler
    pc::poll_host(false);
    EXPECT_EQ(closes, 1);
    // The first poll used up the request, so a further poll must not close again.
    pc::poll_host(false);
    EXPECT_EQ(closes, 1);
    std::raise(SIGTERM);
    pc::poll_host(true);
    EXPECT_EQ(closes, 2);
    // The handler outlives the test unless it is taken back, and later tests share the same
    // machine.
    pc::set_close_handler(nullptr);
}

// In real time a loop that polls and finds nothing sleeps until something happens: here
// the script's key 300 ms on. It gets the key at that time, having polled a few dozen
// times instead of thousands.
TEST(Machine, IdlePollsInRealTimeSleepUntilTheScriptActs) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running side by side from using one another's script.
    const fs::path script = fs::path(testing::TempDir()) / ("pc_idle_" + std::to_string(getpid()) + ".txt");
    // The unnamed stream is closed at the end of this statement, so the script is complete on disk
    // before boot.
    std::ofstream(script, std::ios::binary) << "wait 300\nkey a\n";
    ScopedEnv env({{"PC_VIDEO", "headless"}, {"PC_CLOCK", "real"}, {"PC_SCRIPT", script.c_str()}});
    pc::boot("idletest");
    const uint64_t start = pc::now_ns();
    long polls = 0;
    while (!pc::kbhit()) ++polls;
    const uint64_t waited = pc::now_ns() - start;
    EXPECT_EQ(pc::getch(), 'a');
    // 300 ms are 300000000 ns; the limit below allows another 100 ms for waking late.
    EXPECT_GE(waited, 300000000u);
    EXPECT_LT(waited, 400000000u);
    EXPECT_LT(polls, 300);
    pc::shutdown();
    fs::remove(script);
}

// A close signal that reaches any thread ends the sleep of an idle poll at once.
TEST(Machine, CloseSignalWakesAnIdlePollInRealTime) {
    ScopedEnv env({{"PC_VIDEO", "headless"}, {"PC_CLOCK", "real"}});
    pc::boot("closetest");
    // Static so that the lambda can use it without a capture. It keeps its value when the test is
    // repeated in one process, hence the reset on the next line.
    static std::atomic<bool> closed{false};
    closed = false;
    pc::set_close_handler([] { closed = true; });
    // The time is kept as a plain tick count, which an atomic can hold, and is made into a time
    // point again below.
    std::atomic<std::chrono::steady_clock::rep> sent{0};
    std::thread other([&sent] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the poll loop is asleep by then
        // Stored before the signal goes out, so it is set by the time the loop can see closed, and
        // the measured span includes the delivery.
        sent = std::chrono::steady_clock::now().time_since_epoch().count();
        // kill addresses the process, so the system may pick any thread that does not block the
        // signal; raise would address this thread alone.
        kill(getpid(), SIGTERM);
    });
    long polls = 0;
    while (!closed) {
        pc::poll_host(true);
        ++polls;
    }
    // Taken before the join, so that the end of the other thread does not count as delay.
    const auto seen = std::chrono::steady_clock::now() -
                      std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(sent.load()));
    other.join();
    EXPECT_LT(polls, 1000);
    EXPECT_LT(seen, std::chrono::milliseconds(200));
    pc::set_close_handler(nullptr);
    pc::shutdown();
}

TEST(MachineDeathTest, CtrlCWithoutHandlerEndsTheProgramWithTheSignalsStatus) {
    // The threadsafe style starts the test program afresh for the child instead of only forking
    // it, so threads left by earlier tests cannot hold locks there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScopedEnv env({{"PC_VIDEO", "headless"}, {"PC_CLOCK", "virtual"}});
    // The program ends by an ordinary exit from the poll loop with 128 + 2 = 130, the status a
    // shell reports for SIGINT.
    EXPECT_EXIT(
        {
            pc::boot("closetest");
            pc::set_close_handler(nullptr);
            std::raise(SIGINT);
            for (;;) pc::poll_host(true);
        },
        testing::ExitedWithCode(128 + SIGINT), "");
}

TEST(MachineDeathTest, ASecondCtrlCEndsAProgramThatNoLongerPolls) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScopedEnv env({{"PC_VIDEO", "headless"}, {"PC_CLOCK", "virtual"}});
    // The first signal is only noted, and nothing here polls to act on it. The second must end the
    // process by itself, which shows as death by SIGINT and not as an exit code.
    EXPECT_EXIT(
        {
            pc::boot("closetest");
            std::raise(SIGINT);
            std::raise(SIGINT);
            for (;;) {
            }
        },
        testing::KilledBySignal(SIGINT), "");
}

TEST(MachineDeathTest, CrashSignalStillEndsTheProgramAfterSilencingTheSound) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScopedEnv env({{"PC_VIDEO", "headless"}, {"PC_CLOCK", "virtual"}});
    // Whatever is done on a crash, the process must still die of SIGABRT itself, so that its
    // parent sees the true cause.
    EXPECT_EXIT(
        {
            pc::boot("crashtest");
            std::abort();
        },
        testing::KilledBySignal(SIGABRT), "");
}

}  // namespace
