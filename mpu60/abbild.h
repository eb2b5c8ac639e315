// The resident image of the driver: the program segment prefix and the code kept in memory,
// 480 bytes, as a program reads them through the INT 60h vector.
#pragma once
#include <array>
#include <cstdint>

#include "int60/int60.h"

namespace mpu60 {

// The segment of the program segment prefix; the vector holds SEGMENT:INT60_ENTRY.
constexpr uint16_t SEGMENT = 0x1C3A;

using Abbild = std::array<uint8_t, INT60_IMAGE_SIZE>;

// The image as it is now: the two save words hold AX and CX of the latest call.
const Abbild& abbild();

// Step 1 of the handler: the caller's AX and CX into the save words.
void sichere(uint16_t ax, uint16_t cx);

}  // namespace mpu60
