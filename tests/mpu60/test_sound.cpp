// Tried as a new user would: start mpu60, play a short tune with int60 in a shell loop,
// and hear it through the embedded synthesizer (the audio stream caught as a WAV file).
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "service_env.h"

namespace fs = std::filesystem;

namespace mpu60_test {
namespace {

// The largest sample of each tenth of a second of a 44100 Hz stereo 16-bit WAV file.
std::vector<int> peaks_per_tenth(const fs::path& wav) {
    std::ifstream in(wav, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int> peaks;
    if (bytes.size() < 44) return peaks;
    const size_t frames_per_tenth = 4410;
    for (size_t at = 44, n = 0; at + 1 < bytes.size(); at += 2, ++n) {
        if (n % (2 * frames_per_tenth) == 0) peaks.push_back(0);
        const int16_t sample = static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) | bytes[at + 1] << 8);
        peaks.back() = std::max(peaks.back(), std::abs(static_cast<int>(sample)));
    }
    return peaks;
}

TEST_F(Mpu60Test, ATuneFromAShellLoopSoundsThroughTheSynthesizer) {
    if (!fs::exists("/usr/share/sounds/sf2/TimGM6mb.sf2") && !fs::exists("/usr/share/sounds/sf2/FluidR3_GM.sf2"))
        GTEST_SKIP() << "no General MIDI soundfont installed";
    pid_t pid = start({"PC_SOUND=wav:tune.wav", "PC_MIDI=", "PC_PORTLOG="});
    const std::string bin = fs::path(INT60_BIN).parent_path().string();
    Ran ran = run({"/bin/sh", "-c",
                   "sleep 0.3; for n in 60 62 64 65 67; do int60 0 $n 100 || exit 1; sleep 0.2; int60 0 $n 0; done; "
                   "sleep 0.5"},
                  {"PATH=" + bin + ":/usr/bin:/bin"});
    ASSERT_EQ(ran.status, 0) << ran.err;
    kill(pid, SIGTERM);
    ASSERT_TRUE(within(3000, [pid] { return gone(pid); }));
    const std::vector<int> peaks = peaks_per_tenth(dir / "tune.wav");
    ASSERT_GE(peaks.size(), 15u) << "the stream runs as long as the service";
    EXPECT_LT(peaks[0], 100) << "silence before the first note";
    const long heard = std::count_if(peaks.begin(), peaks.end(), [](int p) { return p > 500; });
    EXPECT_GE(heard, 8) << "five notes of a fifth of a second each";
    EXPECT_LT(peaks.back(), 100) << "silence after the last note";
}

}  // namespace
}  // namespace mpu60_test
