// Start, end and emergency stop of the playback devices.
#include "pc/devices.h"

#include <atomic>
#include <cstdlib>

#include "pc/io/audio.h"
#include "pc/hw/blep.h"
#include "pc/machine.h"
#include "pc/io/midi.h"

namespace pc {
namespace {

std::atomic<bool> started{false};

void attach_all() {
    vectors_reset();
    pic_reset();
    pit_reset();
    mpu401_reset();
}

}  // namespace

void playback_devices_start() {
    if (started.load(std::memory_order_acquire)) return;
    Guard guard;
    if (started.load(std::memory_order_relaxed)) return;
    started.store(true, std::memory_order_release);  // before attaching: they use ports too
    std::atexit(playback_devices_shutdown);
    attach_all();
    blep_prepare();  // the speaker's step table, before a tick plays the first tone
}

// The timer thread first: no tick may start a sound while the outputs close. Then a
// synthesizer still loading, which joins the audio stream when it is ready.
void playback_devices_shutdown() {
    pit_stop_thread();
    midi_wait_until_ready();
    audio_shutdown();
    midi_shutdown();
}

void sound_emergency_stop() {
    audio_mute();
    midi_emergency_silence();
}

void playback_devices_reset() {
    playback_devices_start();
    pit_stop_thread();
    midi_wait_until_ready();
    audio_reset();
    midi_reset();
    speaker_reset();
    event_logs_close();
    attach_all();
}

}  // namespace pc
