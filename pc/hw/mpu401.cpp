// The MPU-401 model: status, commands and acknowledges, MIDI bytes parsed into messages.
#include "pc/hw/mpu401.h"

#include <cstdio>
#include <deque>
#include <string>
#include <initializer_list>

#include "pc/devices.h"
#include "pc/eventlog.h"
#include "pc/machine.h"
#include "pc/io/midi.h"
#include "pc/hw/ports.h"
#include "pc/settings.h"

namespace pc {
namespace {

// Data bytes of a channel message after its status byte.
int data_length(uint8_t status) {
    switch (status & 0xF0) {
    case 0xC0:
    case 0xD0: return 1;
    default: return 2;
    }
}

int system_data_length(uint8_t status) {
    switch (status) {
    case 0xF1:
    case 0xF3: return 1;
    case 0xF2: return 2;
    default: return 0;
    }
}

// A system exclusive message is held whole before it goes to the sink; data bytes that
// never end (a caller that sends status F0h and then only data) must not grow it for good.
constexpr size_t SYSEX_LIMIT = 65536;

// Turns the byte stream of MIDI OUT into whole messages.
struct MidiParser {
    std::vector<uint8_t> message;
    uint8_t running = 0;  // status of the channel message in progress
    int needed = 0;
    bool sysex = false;
    bool overlong = false;  // the exclusive in progress went beyond SYSEX_LIMIT

    void put(uint8_t byte) {
        if (byte >= 0xF8) {                          // real-time: between any two bytes
            midi_send(&byte, 1);
            return;
        }
        if (sysex) {
            if (byte < 0x80) {
                if (message.size() < SYSEX_LIMIT) message.push_back(byte);
                else overlong = true;                // dropped whole when it ends
                return;
            }
            sysex = false;
            if (byte == 0xF7) {
                message.push_back(byte);
                if (!overlong) midi_send(message.data(), message.size());
                message.clear();
                return;
            }
            message.clear();                         // a status cuts the exclusive short
        }
        if (byte == 0xF0) {
            sysex = true;
            overlong = false;
            running = 0;
            message.assign(1, byte);
            return;
        }
        if (byte >= 0xF0) {                          // system common cancels running status
            running = 0;
            message.assign(1, byte);
            needed = system_data_length(byte);
        } else if (byte >= 0x80) {
            running = byte;
            message.assign(1, byte);
            needed = data_length(byte);
            return;
        } else {
            if (message.empty()) {
                if (!running) return;                // a data byte without any status
                message.assign(1, running);
                needed = data_length(running);
            }
            message.push_back(byte);
            --needed;
        }
        if (needed <= 0) {
            midi_send(message.data(), message.size());
            message.clear();
        }
    }
};

struct Mpu final : PortDevice {
    // Guarded by the machine lock.
    MpuBehaviour behaviour = MpuBehaviour::Present;
    bool uart = false;
    std::deque<uint8_t> replies;
    MidiParser parser;
    bool tracing = false;
    std::vector<PortAccess> trace;
    EventLog* portlog = nullptr;  // PC_PORTLOG
    bool used = false;

    // The synthesizer behind MIDI OUT starts loading on the interface's first use.
    void first_use() {
        if (used) return;
        used = true;
        midi_prepare();
    }

    uint8_t in(uint16_t port) override {
        first_use();
        uint8_t value = 0xFF;
        if (behaviour == MpuBehaviour::Babbling) {
            value = 0x00;
        } else if (behaviour != MpuBehaviour::Absent) {
            if (port == MPU_STATUS) {
                value = static_cast<uint8_t>(0x3F & ~MPU_NOT_READY);
                if (replies.empty()) value |= MPU_NO_DATA;
            } else if (!replies.empty()) {
                value = replies.front();
                replies.pop_front();
            }
        }
        record({port, false, value});
        return value;
    }

    void out(uint16_t port, uint8_t value) override {
        first_use();
        record({port, true, value});
        if (behaviour == MpuBehaviour::Absent) return;
        if (port == MPU_DATA) {
            parser.put(value);
            return;
        }
        if (uart && value != MPU_RESET) return;      // UART mode knows only the reset
        uart = value == MPU_UART;
        acknowledge();
    }

    // "out 331 d0", "in 330 fe": what a logic analyser on the bus would show.
    void record(const PortAccess& access) {
        if (tracing) trace.push_back(access);
        if (!portlog) return;
        char line[16];
        std::snprintf(line, sizeof line, "%s %03x %02x", access.write ? "out" : "in", access.port, access.value);
        event_log_line(portlog, line);
    }

    void acknowledge() {
        if (behaviour == MpuBehaviour::NoAck) return;
        if (behaviour == MpuBehaviour::ChattyAck) {
            for (uint8_t other : {0xF8, 0xF9, 0x00}) replies.push_back(other);
        }
        replies.push_back(MPU_ACK);
    }
};
Mpu mpu;

MpuBehaviour behaviour_of(const std::string& name) {
    if (name == "absent") return MpuBehaviour::Absent;
    if (name == "silent") return MpuBehaviour::NoAck;
    if (name == "chatty") return MpuBehaviour::ChattyAck;
    if (name == "babbling") return MpuBehaviour::Babbling;
    return MpuBehaviour::Present;
}

}  // namespace

void mpu401_behave(MpuBehaviour behaviour) {
    Guard guard;
    mpu.behaviour = behaviour;
    mpu.replies.clear();
}

void mpu401_trace_start() {
    Guard guard;
    mpu.trace.clear();
    mpu.tracing = true;
}

std::vector<PortAccess> mpu401_trace_take() {
    Guard guard;
    std::vector<PortAccess> taken;
    taken.swap(mpu.trace);
    return taken;
}

void mpu401_reset() {
    Guard guard;
    mpu.behaviour = behaviour_of(settings().mpu401);
    mpu.portlog = settings().portlog.empty() ? nullptr : event_log(settings().portlog, "PC_PORTLOG");
    mpu.uart = false;
    mpu.replies.clear();
    mpu.parser = MidiParser{};
    mpu.tracing = false;
    mpu.trace.clear();
    mpu.used = false;
    attach_port(MPU_DATA, &mpu);
    attach_port(MPU_STATUS, &mpu);
}

}  // namespace pc
