// The driver tables of a program that sounds but never shows a window (the resident MIDI
// driver): the headless screen, the audio device and every MIDI sink, no virtual printer.
#include "pc/host/drivers.h"
#include "pc/host/drivers_sound.h"

namespace pc {

namespace {
constexpr VideoDriver VIDEO[] = {{"headless", make_headless_backend}};
}  // namespace

std::span<const VideoDriver> video_drivers() { return VIDEO; }
std::span<const AudioDriver> audio_drivers() { return SOUND_AUDIO; }
std::span<const MidiDriver> midi_drivers() { return SOUND_MIDI; }
std::span<const RealtimeDriver> realtime_drivers() { return SOUND_REALTIME; }
std::span<const PrinterDriver> printer_drivers() { return {}; }

}  // namespace pc
