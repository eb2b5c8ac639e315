// melkonv's sound at its edges. Ended while a note of its demonstration melody sounds (by
// "Ende", by closing the window, by Ctrl+C), what it leaves in a WAV capture fades to
// silence instead of stopping dead with a click; without an audio device it says so in one
// line and runs on silently.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <string>

#include "tests/support/program_run.h"
#include "tests/support/fade_out.h"
#include "tests/support/wav.h"

namespace {

constexpr size_t MS = 44;  // frames of a millisecond, near enough

struct Weg {
    const char* name;
    const char* skript;  // the first note (523 Hz) sounds from 25 to 625 ms
};

class FadeOut : public ::testing::TestWithParam<Weg> {};

TEST_P(FadeOut, FadesToSilenceWhenTheProgramEndsDuringANote) {
    ProgramRun l = ProgramRun::make(std::string("ausklang-") + GetParam().name);
    ASSERT_EQ(l.start(MELKONV_BIN, GetParam().skript, {"PC_SOUND=wav:ende.wav"}), 0) << l.errors;
    const std::vector<int16_t> s = test_support::read_wav(l.folder + "/ende.wav").left;
    ASSERT_GT(s.size(), 300 * MS);
    // The note sounds at its full level until the program ends, 10 ms before the capture does.
    EXPECT_GT(test_support::peak(s, s.size() - 12 * MS, s.size() - 10 * MS), 3000);
    EXPECT_EQ(test_support::fade_fault(s, s.size()), "");
}

INSTANTIATE_TEST_SUITE_P(Wege, FadeOut,
                         ::testing::Values(Weg{"Ende", "wait 300\nkey e\n"}, Weg{"close", "wait 300\nclose\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FadeOutCtrlC, FadesToSilenceWhenTheProgramIsInterrupted) {
    ProgramRun l = ProgramRun::make("ausklang-ctrlc");
    // The first four notes follow each other without a gap for 96 ticks: Ctrl+C comes once
    // the timing log shows the twentieth.
    l.start_real_time(MELKONV_BIN, "wait 10000\n", {"PC_SOUND=wav:ende.wav", "PC_TIMING=log:timing.log"}, nullptr,
                      [&](pid_t pid) {
                          for (int i = 0; i < 1000 && log_lines(l.read("timing.log")).size() < 20; ++i) usleep(10000);
                          kill(pid, SIGINT);
                      });
    const std::vector<int16_t> s = test_support::read_wav(l.folder + "/ende.wav").left;
    // On its way out melkonv stops the note itself (KorrigiereTimer), and the speaker fades
    // it in 64 frames; in real time the stream closes some milliseconds later, then silent
    // and without a fade of its own. Wherever the sound ends, it dies away and silence follows.
    EXPECT_EQ(test_support::ending_fault(s), "");
    const size_t ende = test_support::sound_end(s, 0, s.size());
    ASSERT_GT(ende, 400 * MS) << "the note sounded until Ctrl+C; " << l.errors;
    EXPECT_GT(test_support::peak(s, ende - 3 * MS, ende - 2 * MS), 3000);
}

// A device name no machine has: the audio library below SDL would print its complaints.
TEST(NoAudioDevice, SaysSoInOneLineAndRunsOnSilently) {
    ProgramRun l = ProgramRun::make("ohne-geraet");
    ASSERT_EQ(l.start(MELKONV_BIN, "wait 400\nshot start.png\nkey e\n",
                       {"PC_SOUND=sdl", "SDL_AUDIODRIVER=alsa", "AUDIODEV=hw:99"}),
              0);
    EXPECT_EQ(l.errors, "no audio device: sound is off\n");
    const Image jetzt = l.image("start.png"), golden = ProgramRun::golden("start.png");
    EXPECT_EQ(jetzt.rgb, golden.rgb) << "the start screen as with sound";
}

}  // namespace
