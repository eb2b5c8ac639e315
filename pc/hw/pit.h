// Counter 0 of the interval timer, as programs reach it through ports.
//
// Port 43h takes the mode byte (36h: counter 0, low byte then high byte, mode 3, binary);
// port 40h takes the count, low byte then high byte; a count of 0 means 65536. Each full
// load restarts the tick sequence: tick k falls due k * count / PIT_HZ seconds after it, and
// each tick raises IRQ 0, which calls interrupt vector 8.
//
// The software PC's timer can also tick slower than 18.2 Hz: a byte written to
// PIT_COUNT_EXTENSION after the mode byte and before the count supplies bits 16..23 of
// the next count. Every mode byte and every load clears it, so programs that never write
// it see the PC's protocol unchanged.
#pragma once
#include <cstdint>

namespace pc {

constexpr uint32_t PIT_HZ = 1193180;
constexpr uint16_t PIT_COUNTER0 = 0x40;
constexpr uint16_t PIT_MODE = 0x43;
constexpr uint16_t PIT_COUNT_EXTENSION = 0x48;
// Mode byte: counter 0, low byte then high byte, mode 3 (square wave), binary.
constexpr uint8_t PIT_COUNTER0_SQUARE_WAVE = 0x36;

}  // namespace pc
