// How clean a steady tone is: the share of its energy that lies off the harmonics of its
// pitch (what aliasing folds back, and noise), from a windowed spectrum.
#pragma once
#include <cstddef>
#include <cstdint>

namespace test_support {

// 10 log10(energy off the harmonics of `hz` / all energy) of `count` samples at `rate`
// Hz, under a four-term Blackman-Harris window; a harmonic takes the bins within 6 of its
// frequency, DC those within 6 of 0. 0 dB for silence.
double off_harmonic_db(const int16_t* samples, size_t count, double hz, int rate);

}  // namespace test_support
