// The host drivers, each in a file of its own, that the tables of drivers_*.cpp list.
#pragma once
#include <memory>
#include <string>

#include "pc/io/drivers.h"

namespace pc {

// The drivers, each in a file of its own; the first two every program has.
std::unique_ptr<Backend> make_headless_backend();
std::unique_ptr<MidiSink> open_log_sink(const std::string& path, bool asked);
std::unique_ptr<Backend> make_sdl_backend();
std::unique_ptr<AudioDevice> open_sdl_audio(AudioPull pull);
// An empty `soundfont` is the installed General MIDI soundfont.
std::unique_ptr<MidiSink> open_fluidsynth_sink(const std::string& soundfont, bool asked);
// `address` CLIENT:PORT to connect to, empty for none.
std::unique_ptr<MidiSink> open_alsa_sink(const std::string& address, bool asked);
// RealtimeKit on the system bus.
bool rtkit_make_thread_realtime(long thread_id, int priority);
// The virtual printer with its pages as one PDF file, or as PNG files in a folder.
std::unique_ptr<Printer> open_pdf_printer(const std::string& file);
std::unique_ptr<Printer> open_png_printer(const std::string& folder);

}  // namespace pc
