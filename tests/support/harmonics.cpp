// The off-harmonic share of a tone's energy, through FFTW's real transform.
#include "tests/support/harmonics.h"

#include <fftw3.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace test_support {

double off_harmonic_db(const int16_t* samples, size_t count, double hz, int rate) {
    const int n = static_cast<int>(count);
    std::vector<double> in(count);
    for (size_t i = 0; i < count; ++i) {
        // The window falls almost to zero at both ends, so a tone that does not fit a whole number
        // of periods leaks little into distant bins.
        const double a = 2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(count - 1);
        const double window = 0.35875 - 0.48829 * std::cos(a) + 0.14128 * std::cos(2 * a) - 0.01168 * std::cos(3 * a);
        in[i] = samples[i] * window;
    }
    std::vector<fftw_complex> out(count / 2 + 1);
    // FFTW_ESTIMATE leaves the input untouched while planning; a measuring plan would overwrite
    // the samples already in it.
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, in.data(), out.data(), FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);

    const double bins_per_harmonic = hz * static_cast<double>(count) / rate;
    double all = 0, off = 0;
    for (size_t k = 0; k < out.size(); ++k) {
        const double power = out[k][0] * out[k][0] + out[k][1] * out[k][1];
        all += power;
        // The nearest multiple of the pitch, 0 included. For 523 Hz, 16384 samples and 44100 Hz a
        // harmonic spans 194.3 bins: bin 200 is 5.7 away and belongs to it, bin 201 is off.
        const double harmonic = std::round(static_cast<double>(k) / bins_per_harmonic) * bins_per_harmonic;
        if (std::fabs(static_cast<double>(k) - harmonic) > 6.0) off += power;
    }
    return all > 0 ? 10 * std::log10(std::max(off, 1e-30) / all) : 0.0;
}

}  // namespace test_support
