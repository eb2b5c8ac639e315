// The host's audio stream: 44100 stereo frames a second, 16-bit, into which the speaker
// voice, the bell and the synthesizer are mixed. PC_SOUND chooses where it goes: an SDL
// audio device (without one: "no audio device: sound is off" once, then silence), a WAV
// file rendered in step with the clock (real or virtual), or nowhere (log, none). The
// stream starts on first use; a device closes after two seconds of silence and opens again
// with the next change; when it closes while it still sounds, it fades out over
// 10 ms first (in a WAV file those frames follow the clock's present).
#pragma once
#include <cstdint>
#include <mutex>
#include <string>

#include "pc/inheriting_mutex.h"

namespace pc {

constexpr int AUDIO_RATE = 44100;

struct SoundSetting {
    enum class Kind { None, Log, Device, Wav } kind = Kind::None;
    std::string path;  // log and wav: the file; device: the driver's name
};
SoundSetting sound_setting();  // PC_SOUND as read at boot
// PC_SOUND asks for a stream that is rendered (a device or a WAV file), so a synthesizer
// mixed into it can be heard.
bool audio_renders();

// Something that plays into the stream. render adds `frames` stereo frames (interleaved,
// full scale 1.0) to `mix`; it runs with the audio mutex held, on the audio thread or,
// with a WAV stream, on the thread that changes a source.
struct AudioSource {
    virtual ~AudioSource() = default;
    virtual void render(float* mix, int frames) = 0;
};

// Starts the stream on first use and mixes the source into it from now on. False when
// PC_SOUND gives no stream; the source is then never rendered.
bool audio_attach(AudioSource* source);

// Held while a source changes what it plays. With a WAV stream the frames up to the
// clock's present are rendered first, so that the change lands at its exact time.
std::unique_lock<InheritingMutex> audio_change();

// Every frame from now on is silence (crash signals: no lock is taken).
void audio_mute();

// Whether an audio device is open now: it closes after two seconds of silence and opens
// again on the next change (audio_change).
bool audio_device_open();

// For the benchmark: host time from a change (audio_change) to the start of the first
// buffer rendered after it, and the device's buffer length in frames (0: no device).
struct AudioLatency {
    uint64_t changes = 0, total_ns = 0, worst_ns = 0;
    unsigned device_frames = 0;
};
AudioLatency audio_latency();

}  // namespace pc
