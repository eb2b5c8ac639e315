// Reads back the stereo 16-bit WAV files the software PC's audio stream writes.
#include "tests/support/wav.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace test_support {

Wav read_wav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Wav wav;
    if (bytes.size() < 44) return wav;
    uint32_t data = 0;
    std::memcpy(&data, bytes.data() + 40, 4);
    wav.declared_bytes = data;
    wav.data_bytes = bytes.size() - 44;
    for (size_t i = 44; i + 4 <= bytes.size(); i += 4) {
        int16_t v;
        std::memcpy(&v, bytes.data() + i, 2);
        wav.left.push_back(v);
    }
    return wav;
}

}  // namespace test_support
