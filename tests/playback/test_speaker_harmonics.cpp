// The speaker's tones are clean: what lies off a note's harmonics (tones folded back from
// above the audio band) stays 60 dB below the note, across the speaker's range and in the
// demonstration melody as the sequencer plays it.
#include "melkonv/core/compiler.h"
#include "melkonv/main/texte.h"
#include "pc/io/audio.h"
#include "pc/hw/speaker.h"
#include "playback_env.h"
#include "tests/support/harmonics.h"
#include "tests/support/wav.h"

namespace playback_test {
namespace {

constexpr uint64_t MS = 1000000;
constexpr double MOST_OFF_HARMONIC_DB = -60.0;

size_t frame_at(uint64_t ns) { return static_cast<size_t>(ns * pc::AUDIO_RATE / 1000000000u); }

class ToneSpectrum : public PlaybackTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(ToneSpectrum, LiesOnTheHarmonics) {
    const unsigned hz = GetParam();
    configure("wav:" + (dir / "out.wav").string(), "none");
    pc::sound(hz);
    pc::clock_advance(420 * MS);
    pc::playback_devices_shutdown();
    test_support::Wav wav = test_support::read_wav((dir / "out.wav").string());
    const size_t from = frame_at(20 * MS), count = 16384;
    ASSERT_GE(wav.left.size(), from + count);
    EXPECT_LE(test_support::off_harmonic_db(wav.left.data() + from, count, hz, pc::AUDIO_RATE), MOST_OFF_HARMONIC_DB);
}

// From two octaves below the compiler's middle pitch to the top of a piano, and beyond.
INSTANTIATE_TEST_SUITE_P(Range, ToneSpectrum,
                         ::testing::Values(131u, 262u, 523u, 1047u, 1661u, 2093u, 3136u, 3520u, 4186u, 6272u, 8372u),
                         [](const auto& info) { return std::to_string(info.param) + "Hz"; });

TEST_F(PlaybackTest, DemonstrationMelodyLiesOnItsHarmonics) {
    configure("wav:" + (dir / "out.wav").string(), "none");
    bauearray(kDemoMelodie);
    struct Played {
        uint64_t from_tick, to_tick;
        int16_t freq;
    };
    std::vector<Played> notes;
    uint64_t tick = 1;
    for (int i = 0; melo[i].hoehe != HOEHE_ENDE; ++i) {
        const uint64_t length = melo[i].hoehe == HOEHE_STUMM ? 1 : static_cast<uint64_t>(melo[i].lang);
        if (melo[i].hoehe < HOEHE_PAUSE) notes.push_back({tick, tick + length, melo[i].freq});
        tick += length;
    }
    ASSERT_GE(notes.size(), 10u);
    const uint32_t divisor = 1193180 / Freq;
    play();
    run_to_tick(tick + 4, divisor);
    pc::playback_devices_shutdown();
    test_support::Wav wav = test_support::read_wav((dir / "out.wav").string());
    for (const Played& note : notes) {
        // The steady stretch: after the fade-in, before the next note's fade.
        const size_t from = frame_at(tick_ns(note.from_tick, divisor) + 5 * MS);
        const size_t to = frame_at(tick_ns(note.to_tick, divisor) - 2 * MS);
        ASSERT_LE(to, wav.left.size());
        EXPECT_LE(test_support::off_harmonic_db(wav.left.data() + from, to - from, note.freq, pc::AUDIO_RATE),
                  MOST_OFF_HARMONIC_DB)
            << note.freq << " Hz at tick " << note.from_tick;
    }
}

}  // namespace
}  // namespace playback_test
