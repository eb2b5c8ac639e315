// The audio device, MIDI sink and real-time service rows of every program linked with the host's sound
// libraries, with a window (drivers_host.cpp) or without one (drivers_sound.cpp).
#pragma once
#include "pc/host/drivers.h"

namespace pc {

inline constexpr AudioDriver SOUND_AUDIO[] = {{"sdl", open_sdl_audio}};
// By default the embedded synthesizer, else an external one through ALSA, else nothing.
inline constexpr MidiDriver SOUND_MIDI[] = {
    {"fluidsynth", open_fluidsynth_sink, true, true},
    {"alsa", open_alsa_sink, false, true},
    {"log", open_log_sink, false, false},
};
inline constexpr RealtimeDriver SOUND_REALTIME[] = {{"rtkit", rtkit_make_thread_realtime}};

}  // namespace pc
