// I/O ports, the interrupt vector table and the interrupt flag.
//
// Devices (interval timer 40h-43h, interrupt controller 20h, MPU-401 330h/331h) attach
// themselves to their ports. disable()/enable() take and release the machine lock
// (machine.h), so the tick handler never runs between them.
#pragma once
#include <cstdint>

namespace pc {

uint8_t inportb(uint16_t port);          // an unattached port reads FFh
void outportb(uint16_t port, uint8_t value);

struct PortDevice {
    virtual ~PortDevice() = default;
    virtual uint8_t in(uint16_t port) = 0;
    virtual void out(uint16_t port, uint8_t value) = 0;
};
void attach_port(uint16_t port, PortDevice* device);

using InterruptHandler = void (*)();
void setvect(int vector, InterruptHandler handler);
InterruptHandler getvect(int vector);
void geninterrupt(int vector);           // calls what the vector holds (nothing when empty)

void disable();
void enable();

}  // namespace pc
