// Tests of scripted input: commands, timing, screenshots, the end of a script.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "pc/clock.h"
#include "pc/hw/keyboard.h"
#include "pc/machine.h"
#include "pc/machine_internal.h"
#include "pc/hw/mouse.h"
#include "pc/screen.h"
#include "pc/hw/vga.h"
#include "tests/pc/pc_env.h"
#include "tests/support/files.h"
#include "tests/support/image.h"

namespace fs = std::filesystem;

namespace {

uint64_t ms() { return pc::now_ns() / 1000000; }

pc::MouseRegs mouse(uint16_t ax) {
    pc::MouseRegs r;
    r.ax = ax;
    pc::int33(r);
    return r;
}

fs::path fresh_dir(const std::string& name) {
    const fs::path dir = fs::path(testing::TempDir()) / ("pc_script_" + std::to_string(getpid()) + "_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    test_support::remove_when_done(dir);  // a death test's child never reaches TearDown
    return dir;
}

// Boots the machine with a script, in a folder of its own, the way a scripted program starts.
class Script : public ::testing::Test {
protected:
    fs::path dir = fresh_dir(testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::path cwd = fs::current_path();
    std::optional<pc_test::ScopedEnv> env;

    void start(const std::string& text) {
        const std::string path = (dir / "input.txt").string();
        std::ofstream(path, std::ios::binary) << text;
        fs::current_path(dir);
        env.emplace(std::vector<std::pair<const char*, const char*>>{{"PC_SCRIPT", path.c_str()}});
        pc::key_reset();
        pc::mouse_reset();
        pc::video_reset();
        pc::boot("scripttest");
    }
    void TearDown() override {
        pc::script_close();
        env.reset();
        fs::current_path(cwd);
        pc::key_reset();
        pc::mouse_reset();
        fs::remove_all(dir);
    }
};

TEST_F(Script, KeysAreTypedOnlyOnceTheProgramHasTakenThePreviousOne) {
    start("type ab\nkey Up\n");
    ASSERT_TRUE(pc::clock_is_virtual());
    std::vector<std::pair<uint64_t, int>> got;
    while (got.size() < 4) {
        while (!pc::kbhit()) {
        }
        EXPECT_EQ(pc::key_queue_length(), 1);
        pc::delay(100);  // a slow program: the next key must wait for it
        const int c = pc::getch();
        got.push_back({ms(), c});
        if (c == 0) got.push_back({ms(), pc::getch()});
    }
    // Each key arrives at the empty poll that follows the read of the one before (0.1 ms
    // each), is read 100 ms later; the extended key as 0 and its scan code.
    const std::vector<std::pair<uint64_t, int>> expected = {{100, 'a'}, {200, 'b'}, {300, 0}, {300, 0x48}};
    EXPECT_EQ(got, expected);
}

TEST_F(Script, ClickHoldsTheLeftButtonFor30Milliseconds) {
    start("wait 50\nclick 100 200\npress right\nwait 5\nrelease right\n");
    std::vector<std::vector<int>> changes;  // time, buttons, x, y
    int buttons = 0;
    for (int i = 0; i < 2000 && changes.size() < 3; ++i) {
        pc::kbhit();  // a widget loop polls keys and the mouse in turn
        const pc::MouseRegs r = mouse(3);
        if (r.bx != buttons) {
            buttons = r.bx;
            changes.push_back({static_cast<int>(ms()), r.bx, r.cx, r.dx});
        }
    }
    // The mouse read's own poll runs the script. Commands with no time between them act
    // at one instant: the program never sees the left release apart from the right press.
    const std::vector<std::vector<int>> expected = {{50, 1, 100, 200}, {80, 2, 100, 200}, {85, 0, 100, 200}};
    EXPECT_EQ(changes, expected);
}

TEST_F(Script, MouseOnlyLoopStillLetsTimePass) {
    start("press\nwait 40\nrelease\n");
    while (mouse(3).bx != 1) {
    }
    const uint64_t pressed = ms();
    while (mouse(3).bx != 0) {  // waits for the release without polling the keyboard
    }
    EXPECT_EQ(ms() - pressed, 40u);
}

TEST_F(Script, UmlautsAreTypedAsCodePage437) {
    start("type \xC3\xA4\xC3\x96\xC3\x9F\nkey \xC3\xBC\nkey #\ntype a #b\n");
    std::string got;
    while (got.size() < 9) got += static_cast<char>(pc::getch());
    EXPECT_EQ(got, "\x84\x99\xE1\x81#a #b");
}

TEST_F(Script, BadLinesAreReportedWithTheirNumberAndSkipped) {
    testing::internal::CaptureStderr();
    start("# a comment\n"
          "jump 1 2\n"
          "move 1\n"
          "key Foo\n"
          "wait soon\n"
          "press middle\n"
          "type \xE2\x82\xAC\n"  // the euro sign has no key
          "move 5 6   # trailing comment\r\n"
          "key x\n");
    const std::string err = testing::internal::GetCapturedStderr();
    for (int line = 2; line <= 7; ++line)
        EXPECT_NE(err.find("line " + std::to_string(line) + ":"), std::string::npos) << err;
    EXPECT_EQ(err.find("line 1:"), std::string::npos) << err;
    EXPECT_EQ(err.find("line 8:"), std::string::npos) << err;
    EXPECT_EQ(pc::getch(), 'x');
    const pc::MouseRegs r = mouse(3);
    EXPECT_EQ(r.cx, 5);
    EXPECT_EQ(r.dx, 6);
}

TEST_F(Script, ShotShowsThePointerAndLandsInTheStartFolder) {
    start("move 300 200\nshot shot.png\n");
    ASSERT_EQ(pc::graph_open(), 0);
    pc::setcolor(2);
    pc::rectangle(10, 10, 400, 300);
    mouse(0);
    mouse(1);
    const fs::path elsewhere = dir / "elsewhere";
    fs::create_directories(elsewhere);
    fs::current_path(elsewhere);  // the program changes its current directory
    for (int i = 0; i < 3; ++i) pc::kbhit();
    const test_support::Image png = test_support::read_png((dir / "shot.png").string());
    ASSERT_TRUE(png.ok);
    EXPECT_FALSE(fs::exists(elsewhere / "shot.png"));
    EXPECT_EQ(png.rgb, pc::screen_rgb());
    std::vector<uint32_t> plain(pc::SCREEN_W * pc::SCREEN_H);
    pc::render_rgb(plain.data());
    EXPECT_EQ(png.rgb[10 * 640 + 50], plain[10 * 640 + 50]);
    EXPECT_NE(png.rgb[10 * 640 + 50], 0u);
    EXPECT_EQ(png.rgb[202 * 640 + 301], 0xFFFFFFu);  // inside the arrow
    EXPECT_EQ(plain[202 * 640 + 301], 0u);
    pc::graph_close();
}

TEST_F(Script, AfterTheScriptAWaitingProgramEndsWithStatus3After10Seconds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            start("key x\n");
            std::atexit([] { std::fprintf(stderr, "exit at %llu ms\n", static_cast<unsigned long long>(ms())); });
            for (;;)
                if (pc::kbhit()) pc::getch();
        },
        testing::ExitedWithCode(3),
        // The script ends when the key's 20 ms have passed; 10 s later the program goes.
        "pc: script ended, program still waiting for input.*exit at 10020 ms");
}

TEST_F(Script, MissingScriptStopsTheProgramAtBoot) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    pc_test::ScopedEnv missing({{"PC_SCRIPT", "/nonexistent/input.txt"}, {"PC_VIDEO", "headless"}});
    EXPECT_EXIT(pc::boot("scripttest"), testing::ExitedWithCode(2), "cannot open the script /nonexistent/input.txt");
}

// A script is a file that ends: a folder (which read as an empty script) and a device that
// never ends (/dev/zero, read for ever) are refused at boot with what they are.
TEST_F(Script, ScriptsThatAreNoFilesAreRefusedAtBoot) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::pair<const char*, const char*> faelle[] = {
        {"/tmp", "pc: cannot open the script /tmp \\(PC_SCRIPT\\): is a folder, not a script"},
        {"/dev/zero", "pc: cannot open the script /dev/zero \\(PC_SCRIPT\\): is a device, not a script"},
    };
    for (const auto& [pfad, meldung] : faelle) {
        pc_test::ScopedEnv env({{"PC_SCRIPT", pfad}, {"PC_VIDEO", "headless"}});
        EXPECT_EXIT(pc::boot("scripttest"), testing::ExitedWithCode(2), meldung) << pfad;
    }
}

// The probe program, run twice as a user's program would be: same reports, same picture.
struct ProbeRun {
    int status = -1;
    std::string out, err;
    std::vector<uint8_t> png;
};

ProbeRun run_probe(const fs::path& dir, const std::string& script) {
    std::ofstream(dir / "input.txt", std::ios::binary) << script;
    const std::string command = "cd '" + dir.string() + "' && env PC_SCRIPT=input.txt PC_VIDEO=headless " +
                                "PC_SOUND=none PC_MIDI=none '" PC_SCRIPT_PROBE "' >out.txt 2>err.txt";
    ProbeRun run;
    const int status = std::system(command.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream out(dir / "out.txt"), err(dir / "err.txt");
    run.out.assign(std::istreambuf_iterator<char>(out), {});
    run.err.assign(std::istreambuf_iterator<char>(err), {});
    run.png = test_support::file_bytes((dir / "out.png").string());
    return run;
}

TEST(ScriptedProgram, TwoRunsGiveTheSameReportsAndByteIdenticalScreenshots) {
    const std::string script =
        "move 320 240\n"
        "click 100 120\n"
        "type H\xC3\xA4\n"
        "key F1\n"
        "wait 100\n"
        "shot out.png\n";
    const fs::path a = fresh_dir("probe_a"), b = fresh_dir("probe_b");
    const ProbeRun first = run_probe(a, script), second = run_probe(b, script);
    EXPECT_EQ(first.status, 3);
    EXPECT_NE(first.err.find("pc: script ended, program still waiting for input"), std::string::npos) << first.err;
    EXPECT_EQ(first.out,
              "0 buttons 1 at 100 120\n"
              "30 buttons 0 at 100 120\n"
              "30 key 72\n"
              "50 key 132\n"
              "70 key 0\n"
              "70 key 59\n");
    EXPECT_EQ(first.out, second.out);
    ASSERT_FALSE(first.png.empty());
    EXPECT_EQ(first.png, second.png);
    const test_support::Image png = test_support::read_png((a / "out.png").string());
    ASSERT_TRUE(png.ok);
    EXPECT_NE(png.rgb[50 * 640 + 40], 0u);  // the mark of the first key
    EXPECT_NE(png.rgb[50 * 640 + 64], 0u);  // and of the fourth
    EXPECT_EQ(png.rgb[50 * 640 + 72], 0u);  // no fifth
    fs::remove_all(a);
    fs::remove_all(b);
}

}  // namespace
