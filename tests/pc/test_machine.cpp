// Tests of the machine: settings, boot, and how a program ends on signals.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <string>
#include <thread>

#include "pc/machine.h"
#include "pc/settings.h"
#include "tests/pc/pc_env.h"

namespace {

using pc::Settings;
using pc_test::ScopedEnv;

struct SettingsCase {
    std::vector<std::pair<const char*, const char*>> env;
    bool complains;
    void (*check)(const Settings&);
};

TEST(Settings, DefaultsWithoutAnyVariable) {
    ScopedEnv env({});
    const Settings& s = pc::settings();
    EXPECT_EQ(s.video, Settings::Video::Sdl);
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
    const SettingsCase cases[] = {
        {{{"PC_SCRIPT", "run.txt"}}, false,
         [](const Settings& s) {
             EXPECT_EQ(s.script, "run.txt");
             EXPECT_EQ(s.video, Settings::Video::Headless);
             EXPECT_TRUE(s.virtual_clock);
         }},
        {{{"PC_SCRIPT", "run.txt"}, {"PC_VIDEO", "sdl"}, {"PC_CLOCK", "real"}}, false,
         [](const Settings& s) {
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
        testing::internal::CaptureStderr();
        {
            ScopedEnv env(c.env);
            c.check(pc::settings());
        }
        const std::string err = testing::internal::GetCapturedStderr();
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
    std::thread other;
    {
        pc::Guard outer;
        pc::Guard inner;  // the same thread again: no deadlock
        other = std::thread([&] {
            pc::Guard g;
            other_inside = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(other_inside.load());
    }
    other.join();
    EXPECT_TRUE(other_inside.load());
}

int closes = 0;

TEST(Machine, CtrlCRunsTheCloseHandlerFromTheNextPoll) {
    ScopedEnv env({{"PC_VIDEO", "headless"}, {"PC_CLOCK", "virtual"}});
    pc::boot("closetest");
    EXPECT_STREQ(pc::program_name(), "closetest");
    closes = 0;
    pc::set_close_handler([] { ++closes; });
    std::raise(SIGINT);
    EXPECT_EQ(closes, 0);  // never inside the signal handler
    pc::poll_host(false);
    EXPECT_EQ(closes, 1);
    pc::poll_host(false);
    EXPECT_EQ(closes, 1);
    std::raise(SIGTERM);
    pc::poll_host(true);
    EXPECT_EQ(closes, 2);
    pc::set_close_handler(nullptr);
}

TEST(MachineDeathTest, CtrlCWithoutHandlerEndsTheProgramWithTheSignalsStatus) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScopedEnv env({{"PC_VIDEO", "headless"}, {"PC_CLOCK", "virtual"}});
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
    EXPECT_EXIT(
        {
            pc::boot("crashtest");
            std::abort();
        },
        testing::KilledBySignal(SIGABRT), "");
}

}  // namespace
