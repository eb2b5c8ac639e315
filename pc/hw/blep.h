// Band-limited steps for the speaker's square wave: each edge of the wave is corrected by a
// minimum-phase band-limited step (minBLEP), so the wave carries nothing above the audio
// band that would fold back as inharmonic tones, while every edge still starts at its
// exact time (the correction is causal: nothing sounds before an edge).
#pragma once

namespace pc {

// Samples a step's correction lasts.
constexpr int BLEP_SAMPLES = 32;

// What has to be added to the naive square wave so that its steps are band-limited. The
// wave's owner tells it of every step, then takes one correction per output sample.
class StepCorrection {
public:
    // A step of `height` (new value minus old) that happened `ago` samples (0 <= ago < 1)
    // before the sample the next call of take() gives.
    void step(double ago, float height);
    // The correction of the next output sample.
    float take();
    // Forgets the steps in progress (the wave starts again from silence).
    void clear();

private:
    float pending_[BLEP_SAMPLES] = {};
    int at_ = 0;
};

// Builds the table of the band-limited step once (a few milliseconds); called before the
// first tone so that neither the tick nor the audio thread pays for it.
void blep_prepare();

}  // namespace pc
