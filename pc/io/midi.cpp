// The choice of the MIDI sink, made on the first message (or, for the synthesizer in real
// time, as soon as the MPU-401 or the speaker is first used).
#include "pc/io/midi.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "pc/clock.h"
#include "pc/io/drivers.h"
#include "pc/devices.h"
#include "pc/machine.h"
#include "pc/settings.h"

namespace pc {
namespace {

// What PC_MIDI asks for: the rows to try in turn, with what follows the name.
struct Choice {
    std::vector<const MidiDriver*> rows;
    std::string arg;
    bool asked = false;
    bool slow() const { return !rows.empty() && rows.front()->slow; }
};

Choice what_to_choose() {
    const std::string& value = settings().midi;
    Choice choice;
    if (value.empty()) {
        for (const MidiDriver& row : midi_drivers())
            if (row.by_default) choice.rows.push_back(&row);
        return choice;
    }
    size_t colon = value.find(':');
    std::string name = value.substr(0, colon);
    if (name == "none") return choice;
    if (const MidiDriver* row = find_driver(midi_drivers(), name)) {
        choice.rows.push_back(row);
        choice.arg = colon == std::string::npos ? "" : value.substr(colon + 1);
        choice.asked = true;
    } else {
        std::fprintf(stderr, "PC_MIDI=%s is not known to this program; MIDI goes nowhere\n", value.c_str());
    }
    return choice;
}

std::unique_ptr<MidiSink> make(const Choice& choice) {
    for (const MidiDriver* row : choice.rows)
        if (std::unique_ptr<MidiSink> made = row->open(choice.arg, choice.asked)) return made;
    return nullptr;
}

// Guarded by the machine lock; `current` is also read by the emergency stop.
bool prepared = false;
bool chosen = false;
bool down = false;
std::unique_ptr<MidiSink> sink;
std::atomic<MidiSink*> current{nullptr};
std::chrono::steady_clock::time_point ready_at{};

// In real time the synthesizer reads its soundfont on a thread of its own: the tick that
// sends the first note must not hold the machine lock for the tenth of a second that
// takes. Messages sent meanwhile wait here and are played the moment it is ready.
constexpr size_t WAITING_LIMIT = 4096;
std::thread loader;
bool loading = false;
std::vector<std::vector<uint8_t>> waiting;

void install(std::unique_ptr<MidiSink> made) {
    sink = std::move(made);
    current.store(sink.get());
    ready_at = std::chrono::steady_clock::now();
}

void load(const Choice& choice) {
    std::unique_ptr<MidiSink> made = make(choice);  // the machine lock only to join the audio stream
    Guard guard;
    install(std::move(made));
    loading = false;
    if (sink)
        for (const std::vector<uint8_t>& message : waiting) sink->send(message.data(), message.size());
    waiting.clear();
}

// With the machine lock held.
void choose(const Choice& choice) {
    chosen = true;
    if (choice.slow() && !clock_is_virtual()) {
        loading = true;
        loader = std::thread(load, choice);
    } else {
        install(make(choice));
    }
}

}  // namespace

std::string installed_soundfont() {
    for (const char* path : {"/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2"}) {
        struct stat info;
        if (stat(path, &info) == 0 && S_ISREG(info.st_mode)) return path;
    }
    return {};
}

void midi_prepare() {
    Guard guard;
    if (prepared || chosen || down) return;
    prepared = true;
    if (clock_is_virtual()) return;  // no time passes while it loads: the first message loads it
    Choice choice = what_to_choose();
    if (choice.slow()) choose(choice);
}

void midi_send(const uint8_t* bytes, size_t length) {
    Guard guard;
    if (!chosen && !down) choose(what_to_choose());
    if (loading) {
        if (waiting.size() < WAITING_LIMIT) waiting.emplace_back(bytes, bytes + length);
        return;
    }
    if (sink) sink->send(bytes, length);
}

void midi_wait_until_ready() {
    std::thread joining;
    {
        Guard guard;
        joining = std::move(loader);
    }
    if (joining.joinable()) joining.join();
}

std::chrono::steady_clock::time_point midi_ready_time() {
    Guard guard;
    return ready_at;
}

void midi_emergency_silence() {
    if (MidiSink* s = current.load()) s->silence();
}

void midi_shutdown() {
    midi_wait_until_ready();
    Guard guard;
    current.store(nullptr);
    if (sink) sink->silence();
    sink.reset();
    waiting.clear();
    loading = false;
    down = true;
}

void midi_reset() {
    midi_shutdown();
    Guard guard;
    prepared = false;
    chosen = false;
    down = false;
    ready_at = {};
}

}  // namespace pc
