// The handler's steps as the resident code (abbild.cpp) runs them, register by register, so
// that AX and DX come back as that code leaves them. The code waits without end; here each
// wait gives up after a few milliseconds, so an absent or silent interface never holds the
// service, and what is left of the call is dropped.
#include "mpu60/treiber.h"

#include <chrono>

#include "mpu60/abbild.h"
#include "pc/machine.h"
#include "pc/hw/mpu401.h"
#include "pc/hw/ports.h"

namespace mpu60 {
namespace {

constexpr uint8_t NOTE_ON = 0x90;
constexpr uint8_t PITCH_BEND = 0xE0;

constexpr auto WAIT_LIMIT = std::chrono::milliseconds(3);
using Clock = std::chrono::steady_clock;

// What the routines keep in AX and DX: AH the byte being sent, AL the last byte read or
// written, DX the port.
struct Cpu {
    uint8_t ah = 0, al = 0;
    uint16_t dx = 0;
};

bool status_clear(Cpu& cpu, uint8_t bit, Clock::time_point until) {
    do {
        cpu.al = pc::inportb(cpu.dx);
        if ((cpu.al & bit) == 0) return true;
    } while (Clock::now() < until);
    return false;
}

bool ready(Cpu& cpu) {
    cpu.dx = pc::MPU_STATUS;
    return status_clear(cpu, pc::MPU_NOT_READY, Clock::now() + WAIT_LIMIT);
}

bool data(Cpu& cpu, uint8_t byte) {
    cpu.ah = byte;
    if (!ready(cpu)) return false;
    cpu.dx = pc::MPU_DATA;
    cpu.al = cpu.ah;
    pc::outportb(cpu.dx, cpu.al);
    return true;
}

bool command(Cpu& cpu, uint8_t byte) {
    cpu.ah = byte;
    if (!ready(cpu)) return false;
    cpu.al = cpu.ah;
    pc::outportb(cpu.dx, cpu.al);
    // Bytes other than the acknowledge may keep coming: the one deadline holds for them too.
    const Clock::time_point until = Clock::now() + WAIT_LIMIT;
    for (;;) {
        if (!status_clear(cpu, pc::MPU_NO_DATA, until)) return false;
        cpu.dx = pc::MPU_DATA;
        if ((cpu.al = pc::inportb(cpu.dx)) == pc::MPU_ACK) return true;
        if ((cpu.al = pc::inportb(cpu.dx)) == pc::MPU_ACK) return true;
        cpu.dx = pc::MPU_STATUS;
        if (Clock::now() >= until) return false;
    }
}

// One message: the command, then the status byte and two data bytes.
bool message(Cpu& cpu, uint8_t status, uint8_t first, uint8_t second) {
    return command(cpu, pc::MPU_WANT_TO_SEND_DATA) && data(cpu, status) && data(cpu, first) && data(cpu, second);
}

}  // namespace

int behandle(int60_regs& regs) {
    // Interrupts stay off from start to end, so nothing comes between the bytes of a call.
    pc::disable();
    sichere(regs.ax, regs.cx);
    const uint8_t channel = static_cast<uint8_t>(regs.ax >> 8);
    Cpu cpu;
    bool answered = message(cpu, static_cast<uint8_t>(NOTE_ON + channel), static_cast<uint8_t>(regs.ax),
                            static_cast<uint8_t>(regs.bx));
    if (answered && regs.cx != 0)
        answered = message(cpu, static_cast<uint8_t>(PITCH_BEND + channel), static_cast<uint8_t>(regs.cx >> 8),
                           static_cast<uint8_t>(regs.cx));
    pc::enable();
    regs.ax = static_cast<uint16_t>(cpu.ah << 8 | cpu.al);
    regs.dx = cpu.dx;
    return answered ? INT60_DONE : INT60_UNANSWERED;
}

}  // namespace mpu60
