// The I/O port table, the interrupt vector table and the interrupt flag.
#include "pc/hw/ports.h"

#include <array>

#include "pc/devices.h"
#include "pc/hw/pic.h"
#include "pc/machine.h"

namespace pc {
namespace {

std::array<PortDevice*, 0x10000> port_devices{};
std::array<InterruptHandler, 256> vectors{};

}  // namespace

void vectors_reset() {
    Guard guard;
    vectors.fill(nullptr);
    vectors[TIMER_VECTOR] = bios_timer_handler;
}

uint8_t inportb(uint16_t port) {
    playback_devices_start();
    Guard guard;
    PortDevice* device = port_devices[port];
    return device ? device->in(port) : 0xFF;
}

void outportb(uint16_t port, uint8_t value) {
    playback_devices_start();
    Guard guard;
    if (PortDevice* device = port_devices[port]) device->out(port, value);
}

void attach_port(uint16_t port, PortDevice* device) {
    Guard guard;
    port_devices[port] = device;
}

void setvect(int vector, InterruptHandler handler) {
    playback_devices_start();
    Guard guard;
    vectors[static_cast<uint8_t>(vector)] = handler;
}

InterruptHandler getvect(int vector) {
    playback_devices_start();
    Guard guard;
    return vectors[static_cast<uint8_t>(vector)];
}

// An interrupt runs with the interrupt flag clear, as the INT instruction leaves it.
void geninterrupt(int vector) {
    playback_devices_start();
    Guard guard;
    if (InterruptHandler handler = vectors[static_cast<uint8_t>(vector)]) handler();
}

void disable() { lock(); }
void enable() { unlock(); }

}  // namespace pc
