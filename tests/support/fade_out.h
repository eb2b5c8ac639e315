// Whether a sound capture ends cleanly: over its last 10 ms the level falls to silence.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

// Whether the 10 ms before frame `end` of a 44.1 kHz capture are the stream's closing fade:
// no frame louder than the fade's half cosine over 441 frames lets through of the loudest
// the capture was in the 10 ms before it (with a tenth, 20 and 8 frames of leeway: a
// wave's peaks differ from edge to edge, and the fade's last frames round to silence), the
// sound dying away where it ends within them (cut_fault) and the last frame silence. Only
// the gain counts, not how one stretch compares with the next: a low note's crest or a
// note that starts inside the fade may be louder than the stretch before it and still
// follow the curve. Empty when it holds, else what did not.
std::string fade_fault(const std::vector<int16_t>& samples, size_t end);

// Whether a sound that ends at frame `end` (the frame after its last one louder than
// silence) dies away there rather than stopping dead: its last half millisecond is at
// most half as loud as it was 2 to 4 ms before. A source's own fade of a note's end does
// (the speaker's takes 64 frames). Empty when it holds, else what did not.
std::string cut_fault(const std::vector<int16_t>& samples, size_t end);

// How a capture ends, whichever way its stream closed. Still sounding then (fewer than 64
// frames of silence at its end: the stream fades when its last 64 frames were not
// silence), its last 10 ms are the closing fade (fade_fault); silent by then (the program
// stopped its sounds first and they faded on their own, however long before the close),
// its sound dies away where it ends (cut_fault). Empty when it holds, else what did not.
std::string ending_fault(const std::vector<int16_t>& samples);

// The frame after the last one of [from, to) louder than silence (2); `from` when there
// is none.
size_t sound_end(const std::vector<int16_t>& samples, size_t from, size_t to);

// The loudest sample of [from, to).
int peak(const std::vector<int16_t>& samples, size_t from, size_t to);

}  // namespace test_support
