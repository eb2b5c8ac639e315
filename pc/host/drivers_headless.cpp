// The driver tables of a program without host libraries: no window, no audio device, MIDI
// into a log or nowhere, real-time scheduling only as the kernel's limits allow, no virtual
// printer.
#include "pc/host/drivers.h"

namespace pc {

namespace {
constexpr VideoDriver VIDEO[] = {{"headless", make_headless_backend}};
constexpr MidiDriver MIDI[] = {{"log", open_log_sink, false, false}};
}  // namespace

std::span<const VideoDriver> video_drivers() { return VIDEO; }
std::span<const AudioDriver> audio_drivers() { return {}; }
std::span<const MidiDriver> midi_drivers() { return MIDI; }
std::span<const RealtimeDriver> realtime_drivers() { return {}; }
std::span<const PrinterDriver> printer_drivers() { return {}; }

}  // namespace pc
