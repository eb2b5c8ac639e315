// The MIDI sinks behind the MPU-401's MIDI OUT, chosen by PC_MIDI:
//   fluidsynth[:SF2]    embedded synthesizer mixed into the audio stream (soundfont loaded
//                       on the first message)
//   alsa[:CLIENT:PORT]  an ALSA sequencer client named after the program with one output
//                       port; connected to CLIENT:PORT when given
//   log:FILE            one line a message, "  1250.000 90 3c 7f"
//   none
// Default: fluidsynth with the installed General MIDI soundfont, else alsa, else none.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace pc {

// One whole message, status byte first.
void midi_send(const uint8_t* bytes, size_t length);

struct MidiSink {
    virtual ~MidiSink() = default;
    virtual void send(const uint8_t* bytes, size_t length) = 0;
    // Every note on every channel stops; from a crash signal too, so it must not wait.
    virtual void silence() {}
};

// Each null when that sink cannot be had.
std::unique_ptr<MidiSink> make_fluidsynth_sink(const std::string& soundfont);
std::unique_ptr<MidiSink> make_alsa_sink(const std::string& address);
std::unique_ptr<MidiSink> make_log_sink(const std::string& path);

// The General MIDI soundfont installed on the host, empty when there is none.
std::string installed_soundfont();

// Crash signals: every sounding note stops.
void midi_emergency_silence();

}  // namespace pc
