// The choice of the MIDI sink, made on the first message.
#include "pc/midi.h"

#include <atomic>
#include <cstdio>
#include <initializer_list>
#include <sys/stat.h>

#include "pc/devices.h"
#include "pc/machine.h"
#include "pc/settings.h"

namespace pc {
namespace {

// Guarded by the machine lock; `current` is also read by the emergency stop.
bool chosen = false;
// Set by midi_shutdown and cleared only by midi_reset, so a message sent after shutdown cannot
// open a new sink.
bool down = false;
std::unique_ptr<MidiSink> sink;
std::atomic<MidiSink*> current{nullptr};

// Only the first colon splits the value: "alsa:128:0" gives the name "alsa" and the rest "128:0".
// Without a value, alsa is tried when no soundfont is found or its sink comes back null.
std::unique_ptr<MidiSink> choose() {
    const std::string& value = settings().midi;
    if (value.empty()) {
        std::string font = installed_soundfont();
        std::unique_ptr<MidiSink> made;
        if (!font.empty()) made = make_fluidsynth_sink(font);
        if (!made) made = make_alsa_sink("");
        return made;
    }
    size_t colon = value.find(':');
    std::string name = value.substr(0, colon);
    std::string rest = colon == std::string::npos ? "" : value.substr(colon + 1);
    if (name == "fluidsynth") {
        if (rest.empty()) rest = installed_soundfont();
        // A sink asked for by name has no fallback: without a soundfont the result is null and
        // messages are dropped.
        return rest.empty() ? nullptr : make_fluidsynth_sink(rest);
    }
    if (name == "alsa") return make_alsa_sink(rest);
    if (name == "log") return make_log_sink(rest);
    if (name != "none") std::fprintf(stderr, "PC_MIDI=%s is not known; MIDI goes nowhere\n", value.c_str());
    return nullptr;
}

}  // namespace

std::string installed_soundfont() {
    for (const char* path : {"/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2"}) {
        struct stat info;
        if (stat(path, &info) == 0 && S_ISREG(info.st_mode)) return path;
    }
    return {};
}

void midi_send(const uint8_t* bytes, size_t length) {
    Guard guard;
    if (!chosen && !down) {
        // Set before the outcome is known, so a choice that ends in null is not tried again on
        // each message.
        chosen = true;
        sink = choose();
        current.store(sink.get());
    }
    if (sink) sink->send(bytes, length);
}

void midi_emergency_silence() {
    // Takes no lock, because the crashed thread may have stopped while another holds it; the
    // atomic pointer is enough.
    if (MidiSink* s = current.load()) s->silence();
}

void midi_shutdown() {
    Guard guard;
    // Cleared before the sink is destroyed, so a crash signal arriving from here on finds null.
    current.store(nullptr);
    if (sink) sink->silence();
    sink.reset();
    down = true;
}

void midi_reset() {
    midi_shutdown();
    Guard guard;
    chosen = false;
    down = false;
}

}  // namespace pc
