// Whether a sound capture ends cleanly: over its last 10 ms the level falls to silence.
#include "tests/support/fade_out.h"

#include <algorithm>
#include <cstdlib>

namespace test_support {

int peak(const std::vector<int16_t>& samples, size_t from, size_t to) {
    int p = 0;
    for (size_t i = from; i < to && i < samples.size(); ++i) p = std::max(p, std::abs(static_cast<int>(samples[i])));
    return p;
}

std::string fade_fault(const std::vector<int16_t>& s, size_t end) {
    constexpr size_t MS = 44, STEP = 5 * MS / 2;
    if (end < 20 * MS || end > s.size()) return "shorter than 20 ms";
    const int before = peak(s, end - 20 * MS, end - 10 * MS);
    int last = before;
    for (size_t k = 4; k > 0; --k) {
        const int now = peak(s, end - k * STEP, end - (k - 1) * STEP);
        if (now > last + last / 50 + 20)
            return "louder " + std::to_string(k * STEP) + " frames before the end: " + std::to_string(now) +
                   " after " + std::to_string(last);
        last = now;
    }
    if (last > before / 5 + 20) return "the last 2.5 ms still at " + std::to_string(last) + " of " + std::to_string(before);
    if (std::abs(static_cast<int>(s[end - 1])) > 2) return "the last frame is " + std::to_string(s[end - 1]);
    return {};
}

}  // namespace test_support
