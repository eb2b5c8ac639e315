// The interrupt controller, as far as the timer needs it.
//
// A handler of a hardware interrupt ends by writing the end-of-interrupt command to the
// command port; the controller answers no interrupt in service when read. The timer's
// IRQ 0 arrives on interrupt vector 8.
#pragma once
#include <cstdint>

namespace pc {

constexpr uint16_t PIC_COMMAND = 0x20;
constexpr uint8_t PIC_EOI = 0x20;
constexpr int TIMER_VECTOR = 0x08;  // IRQ 0

}  // namespace pc
