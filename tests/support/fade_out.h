// Whether a sound capture ends cleanly: over its last 10 ms the level falls to silence.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

// Looks at the 10 ms before frame `end` of a 44.1 kHz capture, in steps of 2.5 ms (longer
// than a period of any note from 400 Hz up, so each step holds the wave's peaks): each
// step is no louder than the one before (2 % leeway), the last is a fifth of what sounded
// in the 10 ms before at most, and the last frame is silence. Empty when it holds, else
// what did not.
std::string fade_fault(const std::vector<int16_t>& samples, size_t end);

// The loudest sample of [from, to).
int peak(const std::vector<int16_t>& samples, size_t from, size_t to);

}  // namespace test_support
