// The host's audio stream: sources mixed into an audio device or rendered into a WAV file.
#include "pc/io/audio.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <numbers>
#include <thread>
#include <utility>
#include <vector>

#include "pc/clock.h"
#include "pc/io/drivers.h"
#include "pc/devices.h"
#include "pc/machine.h"
#include "pc/settings.h"

namespace pc {
namespace {

constexpr int CHANNELS = 2;
constexpr int CHUNK = 1024;               // frames rendered at a time into a WAV file
// However a program ends, the stream fades out over 10 ms before the device or the file
// closes, so the last tone does not stop with a click.
constexpr int CLOSING_FRAMES = AUDIO_RATE / 100;
// A stream whose last 64 frames were silence has nothing left to fade.
constexpr int QUIET_FRAMES = 64;
// After two seconds of silence the device closes, so an idle program keeps no audio thread
// running; the next change opens it again.
constexpr int IDLE_FRAMES = 2 * AUDIO_RATE;
// Silence, for that: a synthesizer's reverb keeps the lowest bits moving for seconds after
// anything can be heard (-80 dB).
constexpr int IDLE_LEVEL = 3;
constexpr auto LONGEST_CLOSING = std::chrono::milliseconds(200);

uint64_t steady_ns() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch()).count());
}

// The stream. `started`, `kind` and the WAV file are guarded by the machine lock as well
// as by audio_mutex; the sources and the latency figures by audio_mutex.
struct Stream {
    InheritingMutex mutex;               // the timer thread may wait for the device's pull
    bool started = false;
    bool down = false;                   // shut down: never starts again
    SoundSetting::Kind kind = SoundSetting::Kind::None;
    std::vector<AudioSource*> sources;
    std::vector<float> mix;
    std::unique_ptr<AudioDevice> device;
    const AudioDriver* driver = nullptr;  // the device's, to open it again
    bool device_idle = false;             // closed after IDLE_FRAMES of silence
    bool device_lost = false;             // it could not be opened again: sound is off
    std::unique_ptr<WavFile> wav;
    uint64_t wav_frames = 0;
    uint64_t change_pending_ns = 0;      // steady time of the oldest change not yet rendered
    AudioLatency latency;
    int closing_left = -1;               // frames of the closing fade still to come; -1: not closing
    int quiet_frames = QUIET_FRAMES;     // silent frames at the end of what was rendered, up to QUIET_FRAMES
    int idle_frames = IDLE_FRAMES;       // frames no louder than IDLE_LEVEL at the end, up to IDLE_FRAMES
    uint64_t closed_frames = 0;          // rendered after the closing fade, all silence
};
Stream stream;
std::atomic<bool> muted{false};

// 1 until the stream closes; then a half cosine down to 0 over CLOSING_FRAMES.
float closing_gain() {
    if (stream.closing_left < 0) return 1.0f;
    if (stream.closing_left == 0) {
        ++stream.closed_frames;
        return 0.0f;
    }
    const double left = static_cast<double>(stream.closing_left--) / CLOSING_FRAMES;
    return static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * left));
}

void render(int16_t* out, int frames) {
    stream.mix.assign(static_cast<size_t>(frames) * CHANNELS, 0.0f);
    for (AudioSource* source : stream.sources) source->render(stream.mix.data(), frames);
    bool silent = muted.load(std::memory_order_relaxed);
    for (size_t f = 0; f < static_cast<size_t>(frames); ++f) {
        const float gain = closing_gain();
        bool quiet = true, still = true;
        for (size_t c = 0; c < CHANNELS; ++c) {
            const size_t i = f * CHANNELS + c;
            float v = silent ? 0.0f : std::clamp(stream.mix[i] * gain, -1.0f, 1.0f);
            out[i] = static_cast<int16_t>(v * 32767.0f);
            quiet = quiet && out[i] == 0;
            still = still && std::abs(out[i]) <= IDLE_LEVEL;
        }
        stream.quiet_frames = quiet ? std::min(stream.quiet_frames + 1, QUIET_FRAMES) : 0;
        stream.idle_frames = still ? std::min(stream.idle_frames + 1, IDLE_FRAMES) : 0;
    }
}

bool sounding() { return stream.quiet_frames < QUIET_FRAMES; }

// Closes the device when it has played IDLE_FRAMES of silence and opens it again on the
// next change. A thread of its own does it: the device's thread cannot close its own
// device, and a real-time tick must not wait for a device to open.
struct Keeper {
    std::thread thread;
    std::mutex mutex;  // taken after stream.mutex, never before it
    std::condition_variable wake;
    bool close = false, open = false, stop = false;

    // A program that ends without shutting the devices down (no boot, no atexit).
    ~Keeper() {
        ask(&Keeper::stop);
        if (thread.joinable()) thread.join();
    }

    void ask(bool Keeper::*what) {
        {
            std::lock_guard<std::mutex> hold(mutex);
            this->*what = true;
        }
        wake.notify_one();
    }
};
Keeper keeper;

void pull(int16_t* out, int frames);

// On the keeper's thread. A change since the request keeps the device open.
void close_idle_device() {
    std::unique_ptr<AudioDevice> device;
    {
        std::lock_guard<InheritingMutex> hold(stream.mutex);
        if (stream.device_idle || stream.idle_frames < IDLE_FRAMES) return;
        device = std::move(stream.device);
        stream.device_idle = true;
    }
    device.reset();  // waits for a pull in progress, which takes stream.mutex
}

// On the keeper's thread. The device pulls as soon as it is open, at most its own latency
// after the change that asked for it plus the time the host takes to open it.
void open_device_again() {
    {
        std::lock_guard<InheritingMutex> hold(stream.mutex);
        if (!stream.device_idle) return;
    }
    std::unique_ptr<AudioDevice> device = stream.driver->open(pull);
    std::lock_guard<InheritingMutex> hold(stream.mutex);
    if (!device) {
        std::fprintf(stderr, "no audio device: sound is off\n");
        stream.device_lost = true;
        return;
    }
    stream.device = std::move(device);
    stream.latency.device_frames = stream.device->buffer_frames();
    stream.device_idle = false;
    stream.idle_frames = 0;
}

void keeper_run() {
    std::unique_lock<std::mutex> hold(keeper.mutex);
    for (;;) {
        keeper.wake.wait(hold, [] { return keeper.close || keeper.open || keeper.stop; });
        if (keeper.stop) return;
        const bool close = std::exchange(keeper.close, false);
        const bool open = std::exchange(keeper.open, false);
        hold.unlock();
        if (close) close_idle_device();
        if (open) open_device_again();
        hold.lock();
    }
}

// With the machine lock held, before the device goes.
void keeper_stop() {
    keeper.ask(&Keeper::stop);
    if (keeper.thread.joinable()) keeper.thread.join();
    std::lock_guard<std::mutex> hold(keeper.mutex);
    keeper.close = keeper.open = keeper.stop = false;
}

// The device's pull, on its own thread.
void pull(int16_t* out, int frames) {
    std::lock_guard<InheritingMutex> hold(stream.mutex);
    if (stream.change_pending_ns) {
        uint64_t waited = steady_ns() - stream.change_pending_ns;
        stream.latency.changes++;
        stream.latency.total_ns += waited;
        stream.latency.worst_ns = std::max(stream.latency.worst_ns, waited);
        stream.change_pending_ns = 0;
    }
    render(out, frames);
    if (stream.idle_frames >= IDLE_FRAMES && !stream.device_idle && stream.closing_left < 0)
        keeper.ask(&Keeper::close);
}

// With audio_mutex held.
void wav_write(uint64_t frames_to_write) {
    int16_t out[CHUNK * CHANNELS];
    while (frames_to_write) {
        int frames = static_cast<int>(std::min<uint64_t>(CHUNK, frames_to_write));
        render(out, frames);
        stream.wav->write(out, frames);
        stream.wav_frames += static_cast<uint64_t>(frames);
        frames_to_write -= static_cast<uint64_t>(frames);
    }
}

// With audio_mutex held.
void wav_catch_up() {
    uint64_t target = static_cast<uint64_t>(static_cast<unsigned __int128>(now_ns()) * AUDIO_RATE / 1000000000u);
    if (stream.wav_frames < target) wav_write(target - stream.wav_frames);
}

// The device plays the closing fade and a little silence after it (its own buffers
// drain meanwhile), then may close. With the machine lock held.
void fade_device_out() {
    unsigned buffer;
    {
        std::lock_guard<InheritingMutex> hold(stream.mutex);
        if (!sounding()) return;
        stream.closing_left = CLOSING_FRAMES;
        stream.closed_frames = 0;
        buffer = stream.latency.device_frames;
    }
    const auto give_up = std::chrono::steady_clock::now() + LONGEST_CLOSING;
    while (std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::lock_guard<InheritingMutex> hold(stream.mutex);
        if (stream.closed_frames >= 2 * static_cast<uint64_t>(buffer)) return;
    }
}

// With the machine lock held.
void start_stream() {
    stream.started = true;
    SoundSetting setting = sound_setting();
    if (setting.kind == SoundSetting::Kind::Wav) {
        stream.wav = open_wav_file(setting.path);
        if (!stream.wav) {
            std::fprintf(stderr, "cannot write the sound file %s\n", setting.path.c_str());
            return;
        }
        stream.wav_frames = 0;
        stream.kind = setting.kind;
    } else if (setting.kind == SoundSetting::Kind::Device) {
        const AudioDriver* driver = find_driver(audio_drivers(), setting.path);
        if (driver) stream.device = driver->open(pull);
        if (!stream.device) {
            std::fprintf(stderr, "no audio device: sound is off\n");
            return;
        }
        stream.driver = driver;
        stream.latency.device_frames = stream.device->buffer_frames();
        stream.kind = setting.kind;
        keeper.thread = std::thread(keeper_run);
    }
}

}  // namespace

SoundSetting sound_setting() {
    const std::string& value = settings().sound;
    SoundSetting setting;
    if (value.rfind("wav:", 0) == 0) {
        setting.kind = SoundSetting::Kind::Wav;
        setting.path = value.substr(4);
    } else if (value.rfind("log:", 0) == 0) {
        setting.kind = SoundSetting::Kind::Log;
        setting.path = value.substr(4);
    } else if (value != "none") {
        setting.kind = SoundSetting::Kind::Device;
        setting.path = value;
    }
    return setting;
}

bool audio_renders() {
    SoundSetting::Kind kind = sound_setting().kind;
    return kind == SoundSetting::Kind::Device || kind == SoundSetting::Kind::Wav;
}

bool audio_attach(AudioSource* source) {
    Guard guard;
    if (stream.down) return false;
    if (!stream.started) start_stream();
    if (stream.kind == SoundSetting::Kind::None) return false;
    std::unique_lock<InheritingMutex> hold = audio_change();
    stream.sources.push_back(source);
    return true;
}

std::unique_lock<InheritingMutex> audio_change() {
    std::unique_lock<InheritingMutex> hold(stream.mutex);
    if (stream.wav) {
        wav_catch_up();
        return hold;
    }
    if (!stream.change_pending_ns) stream.change_pending_ns = steady_ns();
    stream.idle_frames = 0;  // the device stays open (or opens again) for what comes
    if (stream.device_idle && !stream.device_lost) keeper.ask(&Keeper::open);
    return hold;
}

void audio_mute() { muted.store(true, std::memory_order_relaxed); }

bool audio_device_open() {
    std::lock_guard<InheritingMutex> hold(stream.mutex);
    return stream.device != nullptr;
}

AudioLatency audio_latency() {
    std::lock_guard<InheritingMutex> hold(stream.mutex);
    return stream.latency;
}

void audio_shutdown() {
    Guard guard;
    keeper_stop();
    if (stream.device) {
        fade_device_out();
        stream.device.reset();  // waits for a pull in progress
    }
    std::lock_guard<InheritingMutex> hold(stream.mutex);
    if (stream.wav) {
        wav_catch_up();
        if (sounding()) {
            stream.closing_left = CLOSING_FRAMES;
            wav_write(CLOSING_FRAMES);
        }
        stream.wav.reset();
    }
    stream.sources.clear();
    stream.kind = SoundSetting::Kind::None;
    stream.down = true;
}

void audio_reset() {
    audio_shutdown();
    Guard guard;
    std::lock_guard<InheritingMutex> hold(stream.mutex);
    stream.down = false;
    stream.started = false;
    stream.latency = AudioLatency{};
    stream.change_pending_ns = 0;
    stream.closing_left = -1;
    stream.quiet_frames = QUIET_FRAMES;
    stream.idle_frames = IDLE_FRAMES;
    stream.device_idle = stream.device_lost = false;
    stream.driver = nullptr;
    muted.store(false);
}

}  // namespace pc
