// Resident drivers of the user's, reached through their interrupt vector: INT 60h leads to
// the newest running copy of the mpu60 service, and the vector's address to its image.
#pragma once
#include <cstdint>

namespace pc {

struct FarPtr {
    uint16_t segment, offset;
};

// The segment and offset vector `vector` holds, as a program reads it with the DOS service
// for that: for vector 60h the entry into the resident driver's image, 0000:0000 for a
// vector that leads to no image. Reading vector 60h while it is empty looks again for a
// running service.
FarPtr vector_address(int vector);

// A byte of memory at segment:offset: a resident image where one lies, 00h elsewhere.
uint8_t peekb(uint16_t segment, uint16_t offset);

// Before a software interrupt: vector 60h, while empty, is installed when a service runs.
void resident_look(int vector);

}  // namespace pc
