#pragma once
// Measuring rendered sound: a power spectrum (radix-2 FFT under a Kaiser window whose side lobes lie
// far below anything measured), the split of a band's power into the harmonics of a known fundamental
// and everything else, and a fundamental's frequency from the phase it gains over a stretch of samples.
#include <cstdint>
#include <span>
#include <vector>

namespace morvantis::testing {

// |X[k]|^2 for k = 0 .. n/2 of `samples` (a power of two long) under the analysis window.
std::vector<double> power_spectrum(std::span<const double> samples);

struct BandPower {
    double harmonic = 0;  // in the bins around the multiples of the fundamental
    double other = 0;     // the rest of the band: aliases, noise
    double ratio_db() const;
};

// The power of [low_hz, high_hz] of a spectrum from power_spectrum at `sample_rate`, split by whether
// a bin lies within the analysis window's main lobe of a multiple of `fundamental_hz`.
BandPower split_band(const std::vector<double>& spectrum, double sample_rate, double fundamental_hz,
                     double low_hz, double high_hz);

// The frequency of the strongest component near `estimate_hz`, from the phase it gains between two
// adjacent windows of `window` samples each at the start of `samples`.
double measured_frequency(std::span<const double> samples, double sample_rate, double estimate_hz,
                          std::size_t window);

double cents_between(double hz, double reference_hz);

}  // namespace morvantis::testing
