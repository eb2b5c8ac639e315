// The speaker voice and the bell in the audio stream and in the log; the synthesizer's
// share of the stream.
#include <chrono>
#include <fstream>
#include <thread>

#include "pc/io/audio.h"
#include "pc/hw/keyboard.h"
#include "pc/io/midi.h"
#include "pc/hw/speaker.h"
#include "playback_env.h"
#include "tests/support/fade_out.h"
#include "tests/support/wav.h"

namespace playback_test {
namespace {

constexpr uint64_t MS = 1000000;

// Left channel of a stereo 16-bit WAV written by the stream.
std::vector<int16_t> wav_left(const std::filesystem::path& path) {
    test_support::Wav wav = test_support::read_wav(path.string());
    EXPECT_EQ(wav.declared_bytes, wav.data_bytes) << "header length";
    return wav.left;
}

size_t frame_at(uint64_t ns) { return static_cast<size_t>(ns * pc::AUDIO_RATE / 1000000000u); }

using test_support::peak;

// SDL's driver that writes what it plays into a file, in the case's folder.
void use_disk_device(const std::filesystem::path& dir) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (dir / "device.raw").c_str(), 1);
}
// The left channel the disk device wrote, once the devices are shut down.
std::vector<int16_t> disk_device_left(const std::filesystem::path& dir) {
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    std::ifstream in(dir / "device.raw", std::ios::binary);
    std::vector<int16_t> left;
    for (int16_t frame[2]; in.read(reinterpret_cast<char*>(frame), sizeof frame);) left.push_back(frame[0]);
    return left;
}

int sign_changes(const std::vector<int16_t>& s, size_t from, size_t to) {
    int n = 0;
    for (size_t i = from + 1; i < to && i < s.size(); ++i)
        if ((s[i - 1] < 0) != (s[i] < 0) && s[i] != 0 && s[i - 1] != 0) ++n;
    return n;
}

TEST_F(PlaybackTest, LogLinesCarryTheTimeInMilliseconds) {
    pc::clock_advance(1234 * MS);
    pc::sound(523);
    pc::clock_advance(16 * MS);
    pc::nosound();
    pc::nosound();  // no change, no line
    std::ifstream in(dir / "sound.log");
    std::string a, b, c;
    std::getline(in, a);
    std::getline(in, b);
    EXPECT_EQ(a, "  1234.000 sound 523");
    EXPECT_EQ(b, "  1250.000 nosound");
    EXPECT_FALSE(std::getline(in, c));
}

TEST_F(PlaybackTest, SpeakerAndMidiCanShareOneLog) {
    configure("log:" + (dir / "both.log").string(), "log:" + (dir / "both.log").string());
    pc::sound(440);
    ton(60, 127);
    auto got = events("both.log");
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].text, "sound 440");
    EXPECT_EQ(got[1].text, "90 3c 7f");
}

// What a run has rendered so far is a valid recording at once: a run that never reaches
// its end (killed, or still playing) leaves a WAV file whose header tells its length.
TEST_F(PlaybackTest, WavFileIsValidBeforeTheStreamEnds) {
    configure("wav:" + (dir / "out.wav").string(), "none");
    pc::sound(441);
    pc::clock_advance(100 * MS);
    pc::nosound();  // renders up to now
    EXPECT_EQ(wav_left(dir / "out.wav").size(), frame_at(100 * MS));
    pc::playback_devices_shutdown();
}

TEST_F(PlaybackTest, ToneStartsOnTimeFadesAndKeepsItsPitch) {
    configure("wav:" + (dir / "out.wav").string(), "none");
    pc::clock_advance(10 * MS);
    pc::sound(441);               // 100 frames a period
    pc::clock_advance(100 * MS);
    pc::sound(18);                // too low: silence, like no tone
    pc::clock_advance(100 * MS);
    pc::sound(882);
    pc::clock_advance(100 * MS);
    pc::nosound();
    pc::clock_advance(50 * MS);
    pc::playback_devices_shutdown();
    std::vector<int16_t> s = wav_left(dir / "out.wav");
    ASSERT_EQ(s.size(), frame_at(360 * MS));
    const size_t on = frame_at(10 * MS);
    EXPECT_EQ(peak(s, 0, on), 0);
    EXPECT_NE(s[on], 0) << "the tone starts at its time";
    // No click: the first samples rise gradually to the full level.
    EXPECT_LT(std::abs(s[on]), peak(s, on, on + 1000) / 8);
    EXPECT_NEAR(sign_changes(s, on, frame_at(110 * MS)), 88, 1);  // 44.1 periods of 441 Hz
    EXPECT_EQ(peak(s, frame_at(115 * MS), frame_at(210 * MS)), 0);
    EXPECT_NEAR(sign_changes(s, frame_at(210 * MS), frame_at(310 * MS)), 2 * 88, 2);
    EXPECT_LT(std::abs(s[frame_at(310 * MS) + 1]), peak(s, frame_at(300 * MS), frame_at(310 * MS)));
    EXPECT_EQ(peak(s, frame_at(313 * MS), s.size()), 0) << "faded out within a few ms";
}

TEST_F(PlaybackTest, PitchChangeKeepsThePhase) {
    configure("wav:" + (dir / "out.wav").string(), "none");
    pc::sound(441);
    pc::clock_advance(MS / 2 + MS / 10);  // 26 frames: in the first half-period
    pc::sound(882);
    pc::clock_advance(10 * MS);
    pc::playback_devices_shutdown();
    std::vector<int16_t> s = wav_left(dir / "out.wav");
    // The half-period in progress ends at the new rate, not with a jump back to its start.
    int first_sign_change = 0;
    for (size_t i = 1; i < s.size(); ++i)
        if ((s[i - 1] > 0) && (s[i] < 0)) {
            first_sign_change = static_cast<int>(i);
            break;
        }
    EXPECT_GT(first_sign_change, 26);
    EXPECT_LT(first_sign_change, 45);
}

// What a crash signal calls: every frame from then on is silence, though a tone is set.
TEST_F(PlaybackTest, EmergencyStopSilencesTheStream) {
    configure("wav:" + (dir / "out.wav").string(), "none");
    pc::sound(441);
    pc::clock_advance(100 * MS);
    pc::sound(882);  // the stream is rendered up to here
    pc::sound_emergency_stop();
    pc::clock_advance(100 * MS);
    pc::playback_devices_shutdown();
    std::vector<int16_t> s = wav_left(dir / "out.wav");
    EXPECT_GT(peak(s, 0, frame_at(100 * MS)), 0);
    EXPECT_EQ(peak(s, frame_at(100 * MS) + 1, s.size()), 0);
}

// A real audio device (SDL's driver that writes what it plays to a file) plays the stream's
// closing fade before it closes.
TEST_F(PlaybackTest, DeviceFadesOutBeforeItCloses) {
    use_disk_device(dir);
    configure("sdl", "none", "real");
    pc::sound(523);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    pc::playback_devices_shutdown();
    const std::vector<int16_t> left = disk_device_left(dir);
    size_t end = left.size();
    while (end > 0 && left[end - 1] == 0) --end;
    ASSERT_GT(end, frame_at(100 * MS)) << "the tone was played";
    EXPECT_EQ(test_support::fade_fault(left, std::min(end + 1, left.size())), "");
    EXPECT_GT(peak(left, end - frame_at(12 * MS), end - frame_at(10 * MS)), 3000) << "at full level until the end";
}

// After two seconds of silence the device closes (no audio thread runs while nothing
// sounds) and the next tone opens it again: the tone is played from its first frame,
// faded in. (SDL's disk driver starts its file anew when it opens again.)
TEST_F(PlaybackTest, DeviceClosesAfterTwoSecondsOfSilenceAndOpensForTheNextTone) {
    use_disk_device(dir);
    configure("sdl", "none", "real");
    pc::sound(523);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pc::nosound();
    EXPECT_TRUE(pc::audio_device_open());
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_TRUE(pc::audio_device_open()) << "closed before two seconds of silence";
    for (int i = 0; i < 300 && pc::audio_device_open(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(pc::audio_device_open());
    pc::sound(784);
    for (int i = 0; i < 300 && !pc::audio_device_open(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(pc::audio_device_open());
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    const unsigned buffer = pc::audio_latency().device_frames;
    pc::playback_devices_shutdown();
    const std::vector<int16_t> left = disk_device_left(dir);
    size_t first = 0;
    while (first < left.size() && left[first] == 0) ++first;
    ASSERT_LT(first, left.size()) << "the second tone was played";
    EXPECT_LE(first, static_cast<size_t>(buffer)) << "the tone is in the first buffer the device pulled";
    EXPECT_LT(peak(left, first, first + 8), peak(left, first + 200, first + 400))
        << "faded in from its first frame";
    EXPECT_GT(sign_changes(left, first, first + frame_at(100 * MS)), 2 * 784 / 10 - 4) << "at 784 Hz";
}

TEST_F(PlaybackTest, BellRingsInTheStreamOrInTheLog) {
    pc::bell();
    auto got = sound_events();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].text, "bell");

    configure("wav:" + (dir / "out.wav").string(), "none");
    pc::sound(441);
    pc::bell();                           // rings over the tone, which goes on
    pc::clock_advance(300 * MS);
    pc::playback_devices_shutdown();
    std::vector<int16_t> s = wav_left(dir / "out.wav");
    EXPECT_GT(peak(s, 0, frame_at(100 * MS)), peak(s, frame_at(200 * MS), frame_at(300 * MS)));
    EXPECT_GT(peak(s, frame_at(200 * MS), frame_at(300 * MS)), 0);
}

TEST_F(PlaybackTest, SynthesizerPlaysIntoTheSameStream) {
    std::string font = pc::installed_soundfont();
    if (font.empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    configure("wav:" + (dir / "out.wav").string(), "fluidsynth");
    pc::clock_advance(100 * MS);
    select_midi();
    ton(60, 127);
    pc::clock_advance(400 * MS);
    ton(60, 0);
    pc::clock_advance(100 * MS);
    pc::playback_devices_shutdown();
    std::vector<int16_t> s = wav_left(dir / "out.wav");
    EXPECT_EQ(peak(s, 0, frame_at(100 * MS)), 0);
    EXPECT_GT(peak(s, frame_at(100 * MS), frame_at(200 * MS)), 300);
}

// In real time the soundfont loads beside the tick handler; what is sent meanwhile is not
// lost but played once the synthesizer is ready.
TEST_F(PlaybackTest, SynthesizerLoadingInRealTimeKeepsTheFirstNotes) {
    std::string font = pc::installed_soundfont();
    if (font.empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    configure("wav:" + (dir / "out.wav").string(), "fluidsynth", "real");
    select_midi();
    ton(60, 127);  // the interface's first use: the soundfont starts loading
    pc::midi_wait_until_ready();
    const uint64_t ready = pc::now_ns();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    pc::playback_devices_shutdown();
    std::vector<int16_t> s = wav_left(dir / "out.wav");
    ASSERT_GT(s.size(), frame_at(ready + 150 * MS));
    EXPECT_GT(peak(s, frame_at(ready), s.size()), 300);
}

}  // namespace
}  // namespace playback_test
