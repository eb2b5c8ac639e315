// Which notes are sounding, read from the messages as they are sent.
#include "pc/host/sounding_notes.h"

namespace pc {
namespace {

constexpr uint8_t NOTE_OFF = 0x80;
constexpr uint8_t NOTE_ON = 0x90;
constexpr uint8_t CONTROL_CHANGE = 0xB0;
constexpr uint8_t SYSTEM_RESET = 0xFF;
// All Sound Off, and All Notes Off with the mode messages after it that end notes too.
constexpr uint8_t ALL_SOUND_OFF = 120;
constexpr uint8_t ALL_NOTES_OFF = 123;

}  // namespace

void SoundingNotes::clear_channel(int channel) {
    for (int note = 0; note < 128; ++note) on_[channel * 128 + note].store(false, std::memory_order_relaxed);
}

void SoundingNotes::sent(const uint8_t* bytes, size_t length) {
    if (length == 0) return;
    if (bytes[0] == SYSTEM_RESET) {
        for (int channel = 0; channel < 16; ++channel) clear_channel(channel);
        return;
    }
    if (length < 3 || bytes[1] > 0x7F) return;
    const uint8_t kind = bytes[0] & 0xF0;
    const int channel = bytes[0] & 0x0F;
    if (kind == NOTE_ON || kind == NOTE_OFF)
        on_[channel * 128 + bytes[1]].store(kind == NOTE_ON && bytes[2] != 0, std::memory_order_relaxed);
    else if (kind == CONTROL_CHANGE && (bytes[1] == ALL_SOUND_OFF || bytes[1] >= ALL_NOTES_OFF))
        clear_channel(channel);
}

}  // namespace pc
