// Reads back the stereo 16-bit WAV files the software PC's audio stream writes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

struct Wav {
    uint64_t declared_bytes = 0;   // the data chunk's length in the header
    uint64_t data_bytes = 0;       // what the file holds after the 44-byte header
    std::vector<int16_t> left;     // the left channel, one sample a frame
};

// Empty when the file is missing or shorter than a header.
Wav read_wav(const std::string& path);

}  // namespace test_support
