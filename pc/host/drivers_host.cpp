// The driver tables of a program linked with the host libraries. A new driver is one file
// and one row here; the row's place is its place in the default order.
#include "pc/host/drivers.h"

namespace pc {

namespace {
constexpr VideoDriver VIDEO[] = {
    {"sdl", make_sdl_backend},
    {"headless", make_headless_backend},
};
constexpr AudioDriver AUDIO[] = {{"sdl", open_sdl_audio}};
// By default the embedded synthesizer, else an external one through ALSA, else nothing.
constexpr MidiDriver MIDI[] = {
    {"fluidsynth", open_fluidsynth_sink, true, true},
    {"alsa", open_alsa_sink, false, true},
    {"log", open_log_sink, false, false},
};
constexpr RealtimeDriver REALTIME[] = {{"rtkit", rtkit_make_thread_realtime}};
}  // namespace

std::span<const VideoDriver> video_drivers() { return VIDEO; }
std::span<const AudioDriver> audio_drivers() { return AUDIO; }
std::span<const MidiDriver> midi_drivers() { return MIDI; }
std::span<const RealtimeDriver> realtime_drivers() { return REALTIME; }

}  // namespace pc
