// WAV files through libsndfile: the audio stream's recording when PC_SOUND is wav:FILE.
#include <sndfile.h>

#include "pc/host/drivers.h"
#include "pc/io/audio.h"

namespace pc {
namespace {

constexpr int CHANNELS = 2;

// A 16-bit PCM WAV file whose header is brought up to date after every write, so the file
// is a valid recording of what was rendered even when the program never reaches its end.
class SndWavFile : public WavFile {
public:
    explicit SndWavFile(SNDFILE* file) : file_(file) {}
    ~SndWavFile() override { sf_close(file_); }
    void write(const int16_t* stereo_frames, int frames) override {
        sf_writef_short(file_, stereo_frames, frames);
    }

private:
    SNDFILE* file_;
};

}  // namespace

std::unique_ptr<WavFile> open_wav_file(const std::string& path) {
    SF_INFO format{};
    format.samplerate = AUDIO_RATE;
    format.channels = CHANNELS;
    format.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &format);
    if (!file) return nullptr;
    sf_command(file, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
    return std::make_unique<SndWavFile>(file);
}

}  // namespace pc
