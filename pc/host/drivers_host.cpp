// The driver tables of a program linked with the host libraries. A new driver is one file
// and one row here (or in drivers_sound.h for sound); the row's place is its place in the
// default order.
#include "pc/host/drivers.h"
#include "pc/host/drivers_sound.h"

namespace pc {

namespace {
constexpr VideoDriver VIDEO[] = {
    {"sdl", make_sdl_backend},
    {"headless", make_headless_backend},
};
constexpr PrinterDriver PRINTERS[] = {
    {"pdf", open_pdf_printer},
    {"png", open_png_printer},
};
}  // namespace

std::span<const VideoDriver> video_drivers() { return VIDEO; }
std::span<const AudioDriver> audio_drivers() { return SOUND_AUDIO; }
std::span<const MidiDriver> midi_drivers() { return SOUND_MIDI; }
std::span<const RealtimeDriver> realtime_drivers() { return SOUND_REALTIME; }
std::span<const PrinterDriver> printer_drivers() { return PRINTERS; }

}  // namespace pc
