// How the tests judge the end of a sound capture, on made-up captures: a fade passes
// whatever the wave does under it, a cut or a missing fade does not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "tests/support/fade_out.h"

namespace {

constexpr size_t MS = 44;  // frames of a millisecond, near enough
constexpr size_t FADE = 441;
constexpr double LOUD = 7000;

using Wave = std::function<double(size_t)>;  // -1..1 at a frame
using Gain = std::function<double(size_t)>;  // 0..1 at a frame

Wave sine(double hz) {
    return [hz](size_t i) { return std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / 44100); };
}
Wave square(double hz) {
    return [hz](size_t i) { return std::fmod(hz * static_cast<double>(i) / 44100, 1.0) < 0.5 ? 1.0 : -1.0; };
}
// One wave up to frame `at`, another from there, starting at its own phase 0.
Wave then(const Wave& first, size_t at, const Wave& second) {
    return [=](size_t i) { return i < at ? first(i) : second(i - at); };
}

// The stream's closing fade over the last 441 of `frames`.
Gain closing(size_t frames) {
    return [frames](size_t i) {
        const size_t left = frames - i;
        return left > FADE ? 1.0 : 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(left) / FADE);
    };
}
// A source's own fade of its note from frame `at`: down to silence over 64 frames (the speaker's).
Gain own_fade(size_t at) {
    return [at](size_t i) { return i < at ? 1.0 : std::max(0.0, 1.0 - static_cast<double>(i - at + 1) / 64); };
}
// Full up to frame `at`, silence from there.
Gain cut(size_t at) {
    return [at](size_t i) { return i < at ? 1.0 : 0.0; };
}
// Down in a straight line over the last `over` of `frames`.
Gain linear_fade(size_t frames, size_t over) {
    return [=](size_t i) { return frames - i > over ? 1.0 : static_cast<double>(frames - i) / over; };
}
Gain times(const Gain& a, const Gain& b) {
    return [=](size_t i) { return a(i) * b(i); };
}

std::vector<int16_t> capture(size_t frames, const Wave& wave, const Gain& gain) {
    std::vector<int16_t> s(frames);
    for (size_t i = 0; i < frames; ++i) s[i] = static_cast<int16_t>(std::lround(LOUD * gain(i) * wave(i)));
    return s;
}

struct Case {
    const char* name;
    std::vector<int16_t> samples;
    const char* fade;    // what fade_fault's answer on the whole capture starts with; "" it holds
    const char* ending;  // the same for ending_fault
};

constexpr size_t N = 40 * MS;  // the frames of a capture

std::vector<Case> cases() {
    const Gain none = [](size_t) { return 1.0; };
    const Gain silent = [](size_t) { return 0.0; };
    return {
        {"a_note_faded_by_the_stream", capture(N, square(523), closing(N)), "", ""},
        // Crests 4.5 ms apart: a stretch of the fade can hold one where the stretch before held none.
        {"a_low_note_faded_by_the_stream", capture(N, sine(110), closing(N)), "", ""},
        {"a_note_starting_inside_the_fade", capture(N, then(square(523), N - 300, sine(392)), closing(N)), "", ""},
        {"a_note_the_program_stops_as_the_stream_closes", capture(N, square(523), times(own_fade(N - FADE), closing(N))),
         "", ""},
        // Ctrl+C in real time: the program stops its note, the stream closes 3 ms later, silent.
        {"a_note_that_faded_on_its_own_before_the_close", capture(N, square(523), own_fade(N - 3 * MS - 64)),
         "louder than the fade allows", ""},
        {"a_note_that_faded_on_its_own_long_before_the_close", capture(N, square(523), own_fade(N - 25 * MS)), "", ""},
        {"silence", capture(N, square(523), silent), "", ""},
        {"a_note_sounding_to_the_end", capture(N, square(523), none), "louder than the fade allows",
         "louder than the fade allows"},
        {"a_note_cut_early_in_the_fade", capture(N, square(523), cut(N - 400)), "stops dead", "stops dead"},
        {"a_note_cut_before_the_close", capture(N, square(523), cut(N - 3 * MS)), "louder than the fade allows",
         "stops dead"},
        {"a_note_cut_during_its_own_fade", capture(N, square(523), times(own_fade(N - 32), cut(N))),
         "louder than the fade allows", "louder than the fade allows"},
        {"a_fade_of_a_millisecond", capture(N, square(523), linear_fade(N, MS)), "louder than the fade allows",
         "louder than the fade allows"},
        {"a_note_swelling_inside_the_fade", capture(N, square(523), times(closing(N), [](size_t i) {
             return i < N - 300 ? 0.5 : 1.0;
         })),
         "louder than the fade allows", "louder than the fade allows"},
        {"shorter_than_20_ms", capture(15 * MS, square(523), closing(15 * MS)), "shorter than 20 ms",
         "shorter than 20 ms"},
    };
}

class CaptureEnd : public ::testing::TestWithParam<size_t> {};

TEST_P(CaptureEnd, IsJudgedByTheFadesGainNotByItsWave) {
    const Case c = cases()[GetParam()];
    const std::string fade = test_support::fade_fault(c.samples, c.samples.size());
    const std::string ending = test_support::ending_fault(c.samples);
    EXPECT_EQ(fade.substr(0, std::string(c.fade).size()), c.fade) << fade;
    EXPECT_EQ(fade.empty(), std::string(c.fade).empty()) << fade;
    EXPECT_EQ(ending.substr(0, std::string(c.ending).size()), c.ending) << ending;
    EXPECT_EQ(ending.empty(), std::string(c.ending).empty()) << ending;
}

INSTANTIATE_TEST_SUITE_P(Captures, CaptureEnd, ::testing::Range<size_t>(0, cases().size()),
                         [](const auto& info) { return std::string(cases()[info.param].name); });

}  // namespace
