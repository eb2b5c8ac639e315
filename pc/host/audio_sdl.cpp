// The SDL audio device: pulls the stream's frames in small buffers on SDL's audio thread.
#include <SDL.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "pc/host/alsa_quiet.h"
#include "pc/io/audio.h"
#include "pc/host/drivers.h"

namespace pc {

namespace {

constexpr int CHANNELS = 2;
constexpr uint16_t DEVICE_FRAMES = 256;   // about 6 ms: small, so that notes start on time

// SDL keeps a little memory for every thread that calls it (its error text) and gives it
// back only for threads it made itself; the stream opens and closes the device on a
// thread of its own, once a run. The leak checker is told so.
struct SdlThreadMemory {
    SdlThreadMemory() {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable();
#endif
    }
    ~SdlThreadMemory() {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
    }
};

class SdlAudio final : public AudioDevice {
public:
    explicit SdlAudio(AudioPull pull) : pull_(pull) {}
    ~SdlAudio() override {
        if (!device_) return;
        SdlThreadMemory kept;
        SDL_CloseAudioDevice(device_);  // waits for a callback in progress
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    // Without a device the libraries below SDL would print their own complaints; the
    // stream says in one line that sound is off.
    bool open() {
        AlsaQuiet quiet;
        SdlThreadMemory kept;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        SDL_AudioSpec want{}, have{};
        want.freq = AUDIO_RATE;
        want.format = AUDIO_S16SYS;
        want.channels = CHANNELS;
        want.samples = DEVICE_FRAMES;
        want.callback = callback;
        want.userdata = this;
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (!device_) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        frames_ = have.samples;
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }
    unsigned buffer_frames() const override { return frames_; }

private:
    static void callback(void* self, Uint8* bytes, int length) {
        static_cast<SdlAudio*>(self)->pull_(reinterpret_cast<int16_t*>(bytes),
                                            length / static_cast<int>(CHANNELS * sizeof(int16_t)));
    }
    AudioPull pull_;
    SDL_AudioDeviceID device_ = 0;
    unsigned frames_ = 0;
};

}  // namespace

std::unique_ptr<AudioDevice> open_sdl_audio(AudioPull pull) {
    auto device = std::make_unique<SdlAudio>(pull);
    if (!device->open()) return nullptr;
    return device;
}

}  // namespace pc
