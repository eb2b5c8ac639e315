// The embedded synthesizer: FluidSynth with a General MIDI soundfont, rendered into the
// same audio stream as the speaker.
#include <fluidsynth.h>

#include <cstdio>
#include <initializer_list>
#include <vector>

#include "pc/io/audio.h"
#include "pc/host/drivers.h"

namespace pc {
namespace {

struct FluidSink final : MidiSink, AudioSource {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    std::vector<float> buffer;  // under the audio mutex
    // Frames rendered since the last voice ended and nothing has come since (audio mutex).
    // Once the reverb's tail has long died away, silence is not computed: a synthesizer
    // waiting in the resident driver must not keep a core busy.
    static constexpr long TAIL_FRAMES = 2L * AUDIO_RATE;
    long quiet_frames = TAIL_FRAMES;  // nothing has sounded yet

    ~FluidSink() override {
        if (synth) delete_fluid_synth(synth);
        if (settings) delete_fluid_settings(settings);
    }

    bool open(const std::string& soundfont) {
        for (int level : {FLUID_WARN, FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, nullptr, nullptr);
        settings = new_fluid_settings();
        if (!settings) return false;
        fluid_settings_setnum(settings, "synth.sample-rate", AUDIO_RATE);
        fluid_settings_setnum(settings, "synth.gain", 0.5);
        synth = new_fluid_synth(settings);
        if (!synth) return false;
        if (fluid_synth_sfload(synth, soundfont.c_str(), 1) == FLUID_FAILED) {
            std::fprintf(stderr, "cannot load the soundfont %s\n", soundfont.c_str());
            return false;
        }
        return true;
    }

    void render(float* mix, int frames) override {
        if (fluid_synth_get_active_voice_count(synth) > 0) quiet_frames = 0;
        else if (quiet_frames >= TAIL_FRAMES) return;
        else quiet_frames += frames;
        buffer.assign(static_cast<size_t>(frames) * 2, 0.0f);
        fluid_synth_write_float(synth, frames, buffer.data(), 0, 2, buffer.data(), 1, 2);
        for (size_t i = 0; i < buffer.size(); ++i) mix[i] += buffer[i];
    }

    void send(const uint8_t* m, size_t length) override {
        auto hold = audio_change();
        quiet_frames = 0;
        int channel = m[0] & 0x0F;
        int a = length > 1 ? m[1] : 0;
        int b = length > 2 ? m[2] : 0;
        switch (m[0] & 0xF0) {
        case 0x80: fluid_synth_noteoff(synth, channel, a); break;
        case 0x90: fluid_synth_noteon(synth, channel, a, b); break;
        case 0xA0: fluid_synth_key_pressure(synth, channel, a, b); break;
        case 0xB0: fluid_synth_cc(synth, channel, a, b); break;
        case 0xC0: fluid_synth_program_change(synth, channel, a); break;
        case 0xD0: fluid_synth_channel_pressure(synth, channel, a); break;
        case 0xE0: fluid_synth_pitch_bend(synth, channel, a | b << 7); break;
        default:
            if (m[0] == 0xF0 && length > 2)
                fluid_synth_sysex(synth, reinterpret_cast<const char*>(m + 1), static_cast<int>(length - 2),
                                  nullptr, nullptr, nullptr, 0);
        }
    }
};

}  // namespace

std::unique_ptr<MidiSink> open_fluidsynth_sink(const std::string& soundfont, bool) {
    if (!audio_renders()) return nullptr;
    const std::string font = soundfont.empty() ? installed_soundfont() : soundfont;
    if (font.empty()) return nullptr;
    auto sink = std::make_unique<FluidSink>();
    if (!sink->open(font) || !audio_attach(sink.get())) return nullptr;
    return sink;
}

}  // namespace pc
