// The contract between the software PC and the host drivers a program is linked with: one
// table each for the window, the audio device, the MIDI sinks, the services that grant
// real-time scheduling and the virtual printers, and the WAV file every table supplies.
// Which tables exist is decided by the link: a program linked with pc_host gets the SDL window, the SDL audio device, the synthesizer and ALSA; one
// linked with pc_headless gets only what needs no host library. The order of the rows is
// the order in which a default is looked for.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "pc/io/frame.h"
#include "pc/io/midi.h"
#include "pc/io/printer.h"

namespace pc {

struct VideoDriver {
    const char* name;                    // PC_VIDEO
    std::unique_ptr<Backend> (*open)();
};

// An audio device pulls the stream's frames on a thread of its own until it is destroyed
// (which waits for a pull in progress).
struct AudioDevice {
    virtual ~AudioDevice() = default;
    virtual unsigned buffer_frames() const = 0;
};
using AudioPull = void (*)(int16_t* stereo_frames, int frames);
struct AudioDriver {
    const char* name;                    // PC_SOUND
    std::unique_ptr<AudioDevice> (*open)(AudioPull pull);  // null when there is no device
};

struct MidiDriver {
    const char* name;                    // PC_MIDI, before its first ':'
    // `arg`: what follows the ':' (empty when none); `asked`: the user named this sink,
    // so a failure is worth a line on standard error.
    std::unique_ptr<MidiSink> (*open)(const std::string& arg, bool asked);
    bool slow;        // takes a noticeable time to open: in real time it opens off the tick
    bool by_default;  // tried, in table order, when PC_MIDI is not set
};

// A service that grants a thread real-time scheduling (SCHED_FIFO at `priority`) on the
// kernel's behalf when the thread's own limits do not allow it.
struct RealtimeDriver {
    const char* name;
    bool (*make_realtime)(long thread_id, int priority);
};

struct PrinterDriver {
    const char* name;                    // PC_PRINTER, before its first ':'
    std::unique_ptr<Printer> (*open)(const std::string& arg);  // `arg`: what follows the ':'
};

std::span<const VideoDriver> video_drivers();
std::span<const AudioDriver> audio_drivers();
std::span<const MidiDriver> midi_drivers();
std::span<const RealtimeDriver> realtime_drivers();
std::span<const PrinterDriver> printer_drivers();

// The row of that name, null when the program has none.
template <typename Row>
const Row* find_driver(std::span<const Row> rows, const std::string& name) {
    for (const Row& row : rows)
        if (name == row.name) return &row;
    return nullptr;
}

// A WAV file the audio stream renders into, in step with the clock (every table has it).
struct WavFile {
    virtual ~WavFile() = default;
    virtual void write(const int16_t* stereo_frames, int frames) = 0;
};
std::unique_ptr<WavFile> open_wav_file(const std::string& path);  // null when it cannot be made

}  // namespace pc
