// The speaker voice: what rendering it costs and how clean its tones are.
//
//   speaker_bench
//
// Renders one minute of speaker notes (a new pitch every eighth at tempo 100, across three
// octaves) into a WAV file under the virtual clock and reports the CPU time that took, then
// holds each of a row of notes from 131 Hz to 8372 Hz and reports, note by note, the share
// of its energy that lies off its harmonics.
#include "bench/cpu_time.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pc/clock.h"
#include "pc/devices.h"
#include "pc/io/audio.h"
#include "pc/hw/speaker.h"
#include "pc/machine.h"
#include "pc/settings.h"
#include "tests/support/harmonics.h"
#include "tests/support/wav.h"

int TastaturZeichen = -1;

namespace {

constexpr uint64_t MS = 1000000;

std::string fresh_wav() {
    const std::string path = "/tmp/speaker_bench_" + std::to_string(getpid()) + ".wav";
    setenv("PC_SOUND", ("wav:" + path).c_str(), 1);
    pc::load_settings();
    pc::clock_reset();
    pc::playback_devices_reset();
    return path;
}

void render_minute() {
    const std::string path = fresh_wav();
    const double cpu0 = cpu_seconds();
    for (int i = 0; i < 200; ++i) {  // 200 eighths of 0.3 s
        pc::sound(static_cast<unsigned>(131.0 * std::pow(2.0, (i * 7 % 36) / 12.0)));
        pc::clock_advance(300 * MS);
    }
    pc::nosound();
    pc::playback_devices_shutdown();
    const double cpu = cpu_seconds() - cpu0;
    std::remove(path.c_str());
    std::printf("one minute of speaker notes into a WAV file: %.3f s CPU (%.3f %% of one core)\n", cpu,
                100.0 * cpu / 60.0);
}

void note_spectra() {
    std::printf("energy off the harmonics, held note, 16384 samples from 20 ms on:\n");
    for (unsigned hz : {131u, 262u, 523u, 1047u, 2093u, 3136u, 4186u, 6272u, 8372u}) {
        const std::string path = fresh_wav();
        pc::sound(hz);
        pc::clock_advance(420 * MS);
        pc::playback_devices_shutdown();
        test_support::Wav wav = test_support::read_wav(path);
        std::remove(path.c_str());
        const size_t from = static_cast<size_t>(pc::AUDIO_RATE / 50);
        std::printf("  %5u Hz  %7.1f dB\n", hz,
                    test_support::off_harmonic_db(wav.left.data() + from, 16384, hz, pc::AUDIO_RATE));
    }
}

}  // namespace

int main() {
    setenv("PC_VIDEO", "headless", 1);
    setenv("PC_CLOCK", "virtual", 1);
    setenv("PC_MIDI", "none", 1);
    pc::boot("speaker_bench");
    render_minute();
    note_spectra();
    pc::shutdown();
    return 0;
}
