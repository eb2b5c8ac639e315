// The MIDI sinks behind the MPU-401's MIDI OUT, chosen by PC_MIDI:
//   fluidsynth[:SF2]    embedded synthesizer mixed into the audio stream (soundfont loaded
//                       on first use, see midi_prepare)
//   alsa[:CLIENT:PORT]  an ALSA sequencer client named after the program with one output
//                       port; connected to CLIENT:PORT when given
//   log:FILE            one line a message, "  1250.000 90 3c 7f"
//   none
// Default: fluidsynth with the installed General MIDI soundfont, else alsa, else none.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace pc {

// One whole message, status byte first.
void midi_send(const uint8_t* bytes, size_t length);

// The synthesizer needs about a tenth of a second to load its soundfont. In real time it
// loads on a thread of its own, started by the first use of the MPU-401 or the speaker's
// first tone, or else by the first message; messages sent meanwhile are played, in order,
// as soon as it is ready. Under the virtual clock it loads at the first message, in no
// time. Other sinks open at the first message.
void midi_prepare();
// Waits until a synthesizer being loaded is ready, or has failed (tests, benchmarks).
void midi_wait_until_ready();
// When the sink was last opened (the benchmark).
std::chrono::steady_clock::time_point midi_ready_time();

struct MidiSink {
    virtual ~MidiSink() = default;
    virtual void send(const uint8_t* bytes, size_t length) = 0;
    // Every note the program started stops (a sink that others share stops only those);
    // from a crash signal too, so it must not wait.
    virtual void silence() {}
};

// The General MIDI soundfont installed on the host, empty when there is none.
std::string installed_soundfont();

// Crash signals: every sounding note stops.
void midi_emergency_silence();

}  // namespace pc
