/*
 * Measures sound in two ways that share a Kaiser window. power_spectrum weights the samples,
 * transforms them and keeps squared magnitudes, which split_band sorts into power near the
 * harmonics and the rest. measured_frequency instead compares the phase at one frequency in two
 * adjacent windows, which resolves much finer steps than the spacing of bins. The powers are not
 * scaled for length or window, so they are meant for ratios within one spectrum.
 */
#include "support/spectrum.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace morvantis::testing {

namespace {

// Kaiser beta 20: side lobes near -190 dB, a main lobe about 6.5 bins either side.
constexpr double window_beta = 20.0;
// Wider than the 6.5 bins of the lobe, so a harmonic that falls between two bins still counts
// whole.
constexpr double main_lobe_bins = 8.0;

// Sums the power series, making each term from the one before. For x = 20 the factor is 100 / k²,
// so terms grow until k reaches 10 and then shrink until they no longer matter to the sum.
double bessel_i0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 500 && term > sum * 1e-18; ++k) {
        term *= (x / 2) * (x / 2) / (double(k) * double(k));
        sum += term;
    }
    return sum;
}

std::vector<double> kaiser(std::size_t n) {
    std::vector<double> w(n);
    const double denominator = bessel_i0(window_beta);
    for (std::size_t i = 0; i < n; ++i) {
        // r runs from -1 to 1, which puts the peak of 1 in the middle; n must be at least 2. The
        // max below keeps rounding from handing sqrt a negative number.
        const double r = 2.0 * double(i) / double(n - 1) - 1.0;
        w[i] = bessel_i0(window_beta * std::sqrt(std::max(0.0, 1 - r * r))) / denominator;
    }
    return w;
}

void fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    // Puts the input in bit-reversed order. j counts with the carry running down from the top bit:
    // for n = 8 it goes 4, 2, 6 as i goes 1, 2, 3. The test i < j swaps each pair once, not back
    // again.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    // Each pass joins pairs of finished half-length transforms, so lengths must go from short to
    // long and n must be a power of two.
    for (std::size_t length = 2; length <= n; length <<= 1) {
        const double angle = -2 * std::numbers::pi / double(length);
        for (std::size_t start = 0; start < n; start += length) {
            for (std::size_t k = 0; k < length / 2; ++k) {
                // Each twiddle computed directly: no error piles up along a long transform.
                const std::complex<double> w = std::polar(1.0, angle * double(k));
                const std::complex<double> u = a[start + k];
                const std::complex<double> v = a[start + k + length / 2] * w;
                a[start + k] = u + v;
                a[start + k + length / 2] = u - v;
            }
        }
    }
}

// Works at any frequency, not just at a bin. Phase is counted from the span's own first sample,
// which is what lets measured_frequency see the phase gained between windows.
std::complex<double> windowed_dft(std::span<const double> samples, const std::vector<double>& w,
                                  double cycles_per_sample) {
    std::complex<double> sum = 0;
    for (std::size_t i = 0; i < w.size(); ++i)
        sum += w[i] * samples[i] * std::polar(1.0, -2 * std::numbers::pi * cycles_per_sample * double(i));
    return sum;
}

}  // namespace

std::vector<double> power_spectrum(std::span<const double> samples) {
    const std::vector<double> w = kaiser(samples.size());
    std::vector<std::complex<double>> a(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) a[i] = samples[i] * w[i];
    fft(a);
    std::vector<double> power(samples.size() / 2 + 1);
    for (std::size_t k = 0; k < power.size(); ++k) power[k] = std::norm(a[k]);
    return power;
}

double BandPower::ratio_db() const {
    return 10 * std::log10(harmonic / other);
}

BandPower split_band(const std::vector<double>& spectrum, double sample_rate, double fundamental_hz,
                     double low_hz, double high_hz) {
    // A spectrum of n/2 + 1 entries came from n samples: 1025 entries at 48000 Hz mean n = 2048
    // and bins of 23.4375 Hz.
    const double bin_hz = sample_rate / (2.0 * double(spectrum.size() - 1));
    BandPower band;
    for (std::size_t k = 0; k < spectrum.size(); ++k) {
        const double hz = double(k) * bin_hz;
        if (hz < low_hz || hz > high_hz) continue;
        // With a fundamental of 440 Hz, 1000 Hz is compared with 880. The lower bound of 1 keeps
        // zero from being a harmonic, so 100 Hz is compared with 440.
        const double nearest = std::max(1.0, std::round(hz / fundamental_hz)) * fundamental_hz;
        (std::abs(hz - nearest) <= main_lobe_bins * bin_hz ? band.harmonic : band.other) += spectrum[k];
    }
    return band;
}

double measured_frequency(std::span<const double> samples, double sample_rate, double estimate_hz,
                          std::size_t window) {
    const std::vector<double> w = kaiser(window);
    const double f = estimate_hz / sample_rate;
    // Needs at least 2 * window samples.
    const std::complex<double> first = windowed_dft(samples.first(window), w, f);
    const std::complex<double> second = windowed_dft(samples.subspan(window, window), w, f);
    // The second window starts `window` samples later: at the estimate it would have gained exactly
    // 2 pi f window; what it gained beyond that is the estimate's error.
    double extra = std::arg(second / first) - 2 * std::numbers::pi * f * double(window);
    // Whole turns cannot be told apart, so the estimate must lie within half of sample_rate /
    // window. At 48000 Hz and 4800 samples that is 5 Hz either way, and an extra of pi / 2
    // corrects by 2.5 Hz.
    extra = std::remainder(extra, 2 * std::numbers::pi);
    return estimate_hz + extra * sample_rate / (2 * std::numbers::pi * double(window));
}

double cents_between(double hz, double reference_hz) {
    return 1200 * std::log2(hz / reference_hz);
}

}  // namespace morvantis::testing
