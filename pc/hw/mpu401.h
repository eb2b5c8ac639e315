// The MPU-401 model at ports 330h (data) and 331h (command and status), and what tests
// can make of it.
//
// Status bit 6 clear: the interface takes a byte; bit 7 clear: a byte waits at 330h.
// Every command is answered by the acknowledge FEh (D0h, Want To Send Data, included);
// data bytes are parsed into MIDI messages (running status and system exclusive too) and
// go to the MIDI sink chosen by PC_MIDI.
#pragma once
#include <cstdint>
#include <vector>

namespace pc {

constexpr uint16_t MPU_DATA = 0x330;
constexpr uint16_t MPU_STATUS = 0x331;
constexpr uint8_t MPU_NOT_READY = 0x40;          // status bit 6: no byte taken now
constexpr uint8_t MPU_NO_DATA = 0x80;            // status bit 7: nothing to read at 330h
constexpr uint8_t MPU_ACK = 0xFE;                // the answer to every command
constexpr uint8_t MPU_WANT_TO_SEND_DATA = 0xD0;  // the next MIDI message goes out on MIDI OUT
constexpr uint8_t MPU_UART = 0x3F;               // into UART mode: raw MIDI, no acknowledges after
constexpr uint8_t MPU_RESET = 0xFF;              // back to intelligent mode

enum class MpuBehaviour {
    Present,    // a well-behaved interface
    Absent,     // nothing at the ports: every read gives FFh, writes vanish
    ChattyAck,  // other bytes (timing and request codes) arrive before each FEh
    NoAck,      // takes bytes but never acknowledges a command
    Babbling,   // always a byte waiting, never the acknowledge (a bus that reads 00h)
};
void mpu401_behave(MpuBehaviour behaviour);

struct PortAccess {
    uint16_t port;
    bool write;
    uint8_t value;
    bool operator==(const PortAccess&) const = default;
};
// Records every access to the two ports from now on; take returns and clears the record.
void mpu401_trace_start();
std::vector<PortAccess> mpu401_trace_take();

}  // namespace pc
