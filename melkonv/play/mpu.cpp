// MIDI output through the MPU-401 in its intelligent mode: each message is announced by
// the command Want To Send Data (D0h), which the interface acknowledges with FEh.
#include <chrono>
#include <initializer_list>

#include "melkonv/play/sequenzer.h"
#include "pc/hw/mpu401.h"

namespace {

// An absent or silent interface must not hold the tick handler: each wait gives up after
// a few milliseconds of host time.
constexpr auto WAIT_LIMIT = std::chrono::milliseconds(3);

using Clock = std::chrono::steady_clock;

bool warte_status_frei(uint8_t bit, Clock::time_point bis) {
    do {
        if ((pc::inportb(pc::MPU_STATUS) & bit) == 0) return true;
    } while (Clock::now() < bis);
    return false;
}

// The message is lost; the speaker plays from the next note on.
int aufgeben() {
    pc::disable();
    midid = 0;
    pcpieps = 1;
    pc::enable();
    return 0;
}

}  // namespace

int MidiData(uint8_t dataout) {
    if (!warte_status_frei(pc::MPU_NOT_READY, Clock::now() + WAIT_LIMIT)) return aufgeben();
    pc::outportb(pc::MPU_DATA, dataout);
    return 1;
}

int MidiCmd(uint8_t command) {
    if (!warte_status_frei(pc::MPU_NOT_READY, Clock::now() + WAIT_LIMIT)) return aufgeben();
    pc::outportb(pc::MPU_STATUS, command);
    const Clock::time_point bis = Clock::now() + WAIT_LIMIT;
    // Bytes other than the acknowledge may keep coming: the deadline holds for them too.
    do {
        if (!warte_status_frei(pc::MPU_NO_DATA, bis)) return aufgeben();
        if (pc::inportb(pc::MPU_DATA) == pc::MPU_ACK) return 1;
        if (pc::inportb(pc::MPU_DATA) == pc::MPU_ACK) return 1;
    } while (Clock::now() < bis);
    return aufgeben();
}

int ton(int8_t a, int8_t b) {
    if (a < 36 || a > 96) return 1;
    for (uint8_t status : {0x90, 0x92}) {
        if (!MidiCmd(pc::MPU_WANT_TO_SEND_DATA) || !MidiData(status) || !MidiData(static_cast<uint8_t>(a)) ||
            !MidiData(static_cast<uint8_t>(b)))
            return 0;
    }
    return 1;
}
