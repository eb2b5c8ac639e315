// Whether a sound capture ends cleanly: over its last 10 ms the level falls to silence.
#include "tests/support/fade_out.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace test_support {
namespace {

constexpr size_t RATE = 44100;
constexpr size_t MS = RATE / 1000;
constexpr size_t FADE = RATE / 100;  // the stream's closing fade, 10 ms
constexpr size_t QUIET = 64;         // silent frames at its end after which a stream closes as it is
constexpr int SILENCE = 2;
// Leeway of the curve: the level before the fade is the highest of a few peaks, which
// differ from edge to edge by up to a tenth; a sound's last frames round to silence, so
// where the sound ends says the fade's end only to a few frames.
constexpr double LEVEL_LEEWAY = 1.1;
constexpr int FLOOR_LEEWAY = 20;
constexpr size_t FRAMES_LEEWAY = 8;

// The closing fade's gain with `left` of its frames still to come.
double closing_gain(size_t left) {
    return 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(std::min(left, FADE)) / FADE);
}

}  // namespace

int peak(const std::vector<int16_t>& samples, size_t from, size_t to) {
    int p = 0;
    for (size_t i = from; i < to && i < samples.size(); ++i) p = std::max(p, std::abs(static_cast<int>(samples[i])));
    return p;
}

size_t sound_end(const std::vector<int16_t>& samples, size_t from, size_t to) {
    to = std::min(to, samples.size());
    while (to > from && std::abs(static_cast<int>(samples[to - 1])) <= SILENCE) --to;
    return std::max(to, from);
}

std::string cut_fault(const std::vector<int16_t>& s, size_t end) {
    if (end < 4 * MS || end > s.size()) return "a sound shorter than 4 ms";
    const int before = peak(s, end - 4 * MS, end - 2 * MS);
    const int last = peak(s, end - MS / 2, end);
    if (last > std::max(before / 2, FLOOR_LEEWAY))
        return "stops dead " + std::to_string(s.size() - end) + " frames before the end: its last half millisecond at " +
               std::to_string(last) + " after " + std::to_string(before);
    return {};
}

std::string fade_fault(const std::vector<int16_t>& s, size_t end) {
    if (end < 2 * FADE || end > s.size()) return "shorter than 20 ms";
    const int before = peak(s, end - 2 * FADE, end - FADE);
    for (size_t i = end - FADE; i < end; ++i) {
        const size_t left = end - i;
        const double allowed = before * closing_gain(left + FRAMES_LEEWAY) * LEVEL_LEEWAY + FLOOR_LEEWAY;
        const int now = std::abs(static_cast<int>(s[i]));
        if (now > allowed)
            return "louder than the fade allows " + std::to_string(left) + " frames before the end: " +
                   std::to_string(now) + " of " + std::to_string(before) + " where the fade lets " +
                   std::to_string(static_cast<int>(allowed)) + " through";
    }
    const size_t sound = sound_end(s, end - FADE, end);
    if (sound > end - FADE) {
        std::string cut = cut_fault(s, sound);
        if (!cut.empty()) return cut;
    }
    if (std::abs(static_cast<int>(s[end - 1])) > SILENCE) return "the last frame is " + std::to_string(s[end - 1]);
    return {};
}

std::string ending_fault(const std::vector<int16_t>& s) {
    const size_t sound = sound_end(s, 0, s.size());
    if (sound == 0) return {};
    if (s.size() - sound < QUIET) return fade_fault(s, s.size());
    return cut_fault(s, sound);
}

}  // namespace test_support
