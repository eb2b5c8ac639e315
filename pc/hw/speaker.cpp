// The PC speaker: one square-wave tone at a time, and the console bell.
//
// Tones change without clicks: a new pitch keeps the wave's phase, and the voice fades in
// and out over a few samples at the start and end of a tone. The wave's edges are
// band-limited, so high notes carry no tones folded back from above the audio band.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "pc/io/audio.h"
#include "pc/devices.h"
#include "pc/eventlog.h"
#include "pc/hw/blep.h"
#include "pc/hw/keyboard.h"
#include "pc/machine.h"
#include "pc/io/midi.h"
#include "pc/hw/speaker.h"

namespace pc {
namespace {

constexpr unsigned SILENT_UP_TO_HZ = 18;
constexpr float LOUDNESS = 0.15f;
constexpr float RAMP_STEP = 1.0f / 64;   // about 1.5 ms from silence to full
constexpr unsigned BELL_HZ = 800;
constexpr int BELL_FRAMES = AUDIO_RATE / 10;

struct SquareVoice {
    unsigned target_hz = 0;   // what is asked for; 0 silence
    unsigned hz = 0;          // what sounds (during a fade-out the last pitch)
    double phase = 0.0;       // 0..1, first half high
    float gain = 0.0f;
    StepCorrection edges;     // makes the wave's edges band-limited

    void render(float* mix, int frames) {
        for (int i = 0; i < frames; ++i) {
            if (target_hz && target_hz != hz) {
                if (!hz) {
                    phase = 0.0;
                    edges.clear();
                }
                hz = target_hz;
            }
            float want = target_hz ? 1.0f : 0.0f;
            if (gain < want) gain = std::min(want, gain + RAMP_STEP);
            else if (gain > want) gain = std::max(want, gain - RAMP_STEP);
            if (!hz) continue;
            if (gain == 0.0f && !target_hz) {
                hz = 0;
                continue;
            }
            float level = (phase < 0.5 ? 1.0f : -1.0f) + edges.take();
            float v = LOUDNESS * gain * level;
            mix[2 * i] += v;
            mix[2 * i + 1] += v;
            advance();
        }
    }

    // One sample on. Each edge passed on the way (at phase 0.5 down, at 1.0 up; a tone above
    // half the sampling rate passes several) is told how long before the next sample it was.
    void advance() {
        const double step = static_cast<double>(hz) / AUDIO_RATE;
        const double from = phase;
        phase += step;
        for (double edge = std::floor(from * 2.0) / 2.0 + 0.5; edge <= phase; edge += 0.5) {
            const bool down = std::fmod(edge, 1.0) != 0.0;
            edges.step((phase - edge) / step, down ? -2.0f : 2.0f);
        }
        phase -= std::floor(phase);
    }
};

struct Speaker final : AudioSource {
    // Guarded by the machine lock.
    bool started = false;
    bool streaming = false;   // mixed into the audio stream
    EventLog* log = nullptr;
    unsigned asked_hz = 0;
    // Guarded by the audio mutex.
    SquareVoice tone;
    SquareVoice bell;
    int bell_left = 0;

    void start() {
        if (started) return;
        started = true;
        SoundSetting setting = sound_setting();
        if (setting.kind == SoundSetting::Kind::Log) log = event_log(setting.path, "PC_SOUND");
        else streaming = audio_attach(this);
    }

    void render(float* mix, int frames) override {
        tone.render(mix, frames);
        if (bell_left > 0 || bell.hz) {
            int ring = std::min(frames, bell_left);
            bell.render(mix, ring);
            bell_left -= ring;
            if (bell_left == 0) {
                bell.target_hz = 0;
                bell.render(mix + 2 * ring, frames - ring);
            }
        }
    }

    void set(unsigned hz) {
        playback_devices_start();
        Guard guard;
        start();
        if (hz == asked_hz) return;
        asked_hz = hz;
        // A program that plays tones may switch to MIDI: the synthesizer gets ready meanwhile.
        if (hz) midi_prepare();
        if (log) {
            std::string line = hz ? "sound " + std::to_string(hz) : "nosound";
            event_log_line(log, line.c_str());
        }
        if (streaming) {
            auto hold = audio_change();
            tone.target_hz = hz > SILENT_UP_TO_HZ ? hz : 0;
        }
    }

    void ring() {
        playback_devices_start();
        Guard guard;
        start();
        if (log) {
            event_log_line(log, "bell");
        } else if (streaming) {
            auto hold = audio_change();
            bell.target_hz = BELL_HZ;
            bell_left = BELL_FRAMES;
        } else {
            std::fputs("\a", stdout);
            std::fflush(stdout);
        }
    }
};
Speaker speaker;

}  // namespace

void sound(unsigned hz) { speaker.set(hz); }
void nosound() { speaker.set(0); }
void bell() { speaker.ring(); }

void speaker_reset() {
    Guard guard;
    speaker.started = false;
    speaker.streaming = false;
    speaker.log = nullptr;
    speaker.asked_hz = 0;
    speaker.tone = SquareVoice{};
    speaker.bell = SquareVoice{};
    speaker.bell_left = 0;
}

}  // namespace pc
