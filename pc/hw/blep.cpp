// The minimum-phase band-limited step and the corrections it gives a square wave's edges.
//
// The step is the running sum of a windowed-sinc low-pass turned minimum-phase through its
// real cepstrum: the same magnitude response, its energy moved to the front, so an edge
// needs no look-ahead and a tone still starts on its sample.
#include "pc/hw/blep.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace pc {
namespace {

constexpr int OVERSAMPLING = 64;                       // table points per sample
constexpr int TABLE_POINTS = BLEP_SAMPLES * OVERSAMPLING;
// The low-pass's cutoff as a fraction of half the sampling rate: its transition band ends
// below 22.05 kHz, so the stop band (about -74 dB) covers everything that would fold back.
constexpr double CUTOFF = 0.8;
constexpr int FFT_POINTS = 8 * TABLE_POINTS;           // room for the cepstrum's tail

using Spectrum = std::vector<std::complex<double>>;

// In place, radix 2; `inverse` also divides by the length.
void fft(Spectrum& x, bool inverse) {
    const size_t n = x.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(x[i], x[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const double angle = 2 * std::numbers::pi / static_cast<double>(len) * (inverse ? 1 : -1);
        const std::complex<double> turn(std::cos(angle), std::sin(angle));
        for (size_t start = 0; start < n; start += len) {
            std::complex<double> w(1.0);
            for (size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> a = x[start + k], b = x[start + k + len / 2] * w;
                x[start + k] = a + b;
                x[start + k + len / 2] = a - b;
                w *= turn;
            }
        }
    }
    if (inverse)
        for (auto& v : x) v /= static_cast<double>(n);
}

// The step minus 1 at every 1/OVERSAMPLING of a sample after the edge: what an edge adds
// to the naive wave's new level. The last point is 0, where the step has settled.
std::vector<float> make_table() {
    Spectrum h(FFT_POINTS);
    for (int i = 0; i < TABLE_POINTS; ++i) {
        const double x = (i - (TABLE_POINTS - 1) / 2.0) / OVERSAMPLING;
        const double u = std::numbers::pi * CUTOFF * x;
        const double sinc = u == 0.0 ? 1.0 : std::sin(u) / u;
        const double phase = 2 * std::numbers::pi * i / (TABLE_POINTS - 1);
        const double blackman = 0.42 - 0.5 * std::cos(phase) + 0.08 * std::cos(2 * phase);
        h[static_cast<size_t>(i)] = sinc * blackman;
    }
    // Minimum phase: the log magnitude's cepstrum folded onto its causal half.
    fft(h, false);
    for (auto& v : h) v = std::log(std::max(std::abs(v), 1e-12));
    fft(h, true);
    for (size_t i = 1; i < FFT_POINTS / 2; ++i) h[i] *= 2.0;
    for (size_t i = FFT_POINTS / 2 + 1; i < FFT_POINTS; ++i) h[i] = 0.0;
    fft(h, false);
    for (auto& v : h) v = std::exp(v);
    fft(h, true);

    std::vector<double> sum(TABLE_POINTS);
    double running = 0.0;
    for (int i = 0; i < TABLE_POINTS; ++i) sum[static_cast<size_t>(i)] = running += h[static_cast<size_t>(i)].real();
    std::vector<float> table(TABLE_POINTS + 1, 0.0f);
    for (int i = 0; i < TABLE_POINTS; ++i)
        table[static_cast<size_t>(i)] = static_cast<float>(sum[static_cast<size_t>(i)] / running - 1.0);
    return table;
}

// Never destroyed: the stream's last frames are rendered from an exit handler.
const std::vector<float>& table() {
    static const auto* t = new std::vector<float>(make_table());
    return *t;
}

}  // namespace

void blep_prepare() { table(); }

void StepCorrection::step(double ago, float height) {
    const std::vector<float>& t = table();
    double pos = ago * OVERSAMPLING;
    for (int k = 0; k < BLEP_SAMPLES; ++k, pos += OVERSAMPLING) {
        const int i = static_cast<int>(pos);
        const float frac = static_cast<float>(pos - i);
        const float residue = t[static_cast<size_t>(i)] + frac * (t[static_cast<size_t>(i) + 1] - t[static_cast<size_t>(i)]);
        pending_[(at_ + k) % BLEP_SAMPLES] += height * residue;
    }
}

float StepCorrection::take() {
    const float v = pending_[at_];
    pending_[at_] = 0.0f;
    at_ = (at_ + 1) % BLEP_SAMPLES;
    return v;
}

void StepCorrection::clear() {
    for (float& v : pending_) v = 0.0f;
    at_ = 0;
}

}  // namespace pc
