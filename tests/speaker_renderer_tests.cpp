// The speaker's sound as rendered: measured on the samples themselves, the way a listener would find
// fault with it (aliasing, pitch, timing, clicks).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <span>
#include <vector>

#include "host/speaker_renderer.h"
#include "machine/pc_constants.h"
#include "support/spectrum.h"

namespace morvantis::host {
namespace {

using testing::cents_between;
using testing::measured_frequency;
using testing::power_spectrum;
using testing::split_band;

constexpr std::size_t analysis_samples = 1u << 16;  // 1.37 s at 48 kHz
constexpr std::size_t settle_samples = 256;         // past the tone's first step
constexpr double band_low_hz = 20;
constexpr double band_high_hz = 16'000;

double tone_hz(std::uint32_t divisor) {
    return double(machine::pit_clock_hz) / double(divisor);
}

// A steady tone from the default renderer (as the WAV output and the window use it).
std::vector<double> steady_tone(std::uint32_t divisor, std::size_t samples) {
    SpeakerRenderer renderer;
    renderer.push(machine::SpeakerChange{0, true, divisor});
    std::vector<std::int16_t> out;
    const std::uint64_t wanted = settle_samples + samples;
    renderer.render_until(
        (wanted * machine::pit_clock_hz + audio_sample_rate_hz - 1) / audio_sample_rate_hz + 1, out);
    return std::vector<double>(out.begin() + std::ptrdiff_t(settle_samples),
                               out.begin() + std::ptrdiff_t(settle_samples + samples));
}

// The strongest bin near the expected tone, refined by a parabola through its neighbours' log power.
double spectral_peak_hz(const std::vector<double>& spectrum, double near_hz) {
    const double bin_hz = audio_sample_rate_hz / (2.0 * double(spectrum.size() - 1));
    const auto from = std::size_t(near_hz * 0.95 / bin_hz), to = std::size_t(near_hz * 1.05 / bin_hz);
    std::size_t peak = from;
    for (std::size_t k = from; k <= to; ++k)
        if (spectrum[k] > spectrum[peak]) peak = k;
    const double a = std::log(spectrum[peak - 1]), b = std::log(spectrum[peak]),
                 c = std::log(spectrum[peak + 1]);
    return (double(peak) + 0.5 * (a - c) / (a - 2 * b + c)) * bin_hz;
}

class BandLimitedTone : public ::testing::TestWithParam<std::uint32_t> {};

// Harmonic-to-alias power over 20 Hz-16 kHz at least 80 dB, and the pitch within 0.1 cent of
// pit_clock_hz / divisor, for a low, a middle and the two highest notes of the score tables' range.
TEST_P(BandLimitedTone, HasNoAudibleAliasesAndTheExactPitch) {
    const std::uint32_t divisor = GetParam();
    const std::vector<double> tone = steady_tone(divisor, 2 * analysis_samples);
    const std::vector<double> spectrum = power_spectrum(std::span(tone).first(analysis_samples));

    const double ratio =
        split_band(spectrum, audio_sample_rate_hz, tone_hz(divisor), band_low_hz, band_high_hz).ratio_db();
    const double estimate = spectral_peak_hz(spectrum, tone_hz(divisor));
    const double pitch = measured_frequency(tone, audio_sample_rate_hz, estimate, analysis_samples);
    const double cents = cents_between(pitch, tone_hz(divisor));
    std::cout << "divisor " << divisor << ": harmonic-to-alias " << ratio << " dB, pitch " << pitch << " Hz ("
              << cents << " cents)\n";
    EXPECT_GE(ratio, 80.0);
    EXPECT_LT(std::abs(cents), 0.1);
}

INSTANTIATE_TEST_SUITE_P(Divisors, BandLimitedTone, ::testing::Values(2712u, 1193u, 298u, 149u));

// The same analysis finds a plainly sampled square wave full of aliases, so the figures above mean
// something.
TEST(BandLimitedTone, TheAnalysisSeesANaiveSquareWavesAliases) {
    for (const std::uint32_t divisor : {2712u, 149u}) {
        std::vector<double> naive(analysis_samples);
        for (std::size_t i = 0; i < naive.size(); ++i) {
            const std::uint64_t cycles = (i * machine::pit_clock_hz) / audio_sample_rate_hz;
            naive[i] = (cycles % divisor) < (divisor + 1) / 2 ? 8192.0 : -8192.0;
        }
        const double ratio = split_band(power_spectrum(naive), audio_sample_rate_hz, tone_hz(divisor),
                                        band_low_hz, band_high_hz)
                                 .ratio_db();
        std::cout << "naive square wave, divisor " << divisor << ": harmonic-to-alias " << ratio << " dB\n";
        EXPECT_LT(ratio, 30.0) << divisor;
    }
}

struct Note {
    std::uint64_t start_tick = 0;
    std::uint64_t stop_tick = 0;
    std::uint32_t divisor = 0;
};

// A tune of about three minutes: notes of three pitches starting and stopping on tick times.
std::vector<Note> long_tune() {
    std::vector<Note> notes;
    const std::uint32_t divisors[] = {2712, 1193, 298};
    for (std::uint64_t n = 0; n < 400; ++n) notes.push_back(Note{8 * n + 1, 8 * n + 5, divisors[n % 3]});
    return notes;
}

// Where the rendered wave first rises through half its height after `ideal_sample`, interpolated
// between samples.
double rising_half_crossing(const std::vector<std::int16_t>& s, double ideal_sample, double half) {
    const auto from = std::size_t(ideal_sample) - 20;
    for (std::size_t i = from; i < from + 40; ++i)
        if (s[i] < half && s[i + 1] >= half) return double(i) + (half - s[i]) / double(s[i + 1] - s[i]);
    return -1;
}

TEST(SpeakerRenderer, NotesStartOnTheirTickTimesWithoutDriftAndRestInTrueSilence) {
    SpeakerRenderer renderer;
    const std::vector<Note> tune = long_tune();
    for (const Note& note : tune) {
        renderer.push(
            machine::SpeakerChange{note.start_tick * machine::tick_period_cycles, true, note.divisor});
        renderer.push(machine::SpeakerChange{note.stop_tick * machine::tick_period_cycles, false, 0});
    }
    std::vector<std::int16_t> s;
    renderer.render_until((tune.back().stop_tick + 4) * machine::tick_period_cycles, s);

    const double half = 0.25 * 32767 / 2;  // the default volume's level, halfway up
    double worst = 0;
    for (const Note& note : tune) {
        const double ideal = double(note.start_tick * machine::tick_period_cycles) * audio_sample_rate_hz /
                             machine::pit_clock_hz;
        const double crossing = rising_half_crossing(s, ideal, half);
        ASSERT_GE(crossing, 0) << "no onset near tick " << note.start_tick;
        worst = std::max(worst, std::abs(crossing - ideal));
        // Between a stop and the next start the speaker rests at exactly zero: no hum, no offset.
        const double stopped = double(note.stop_tick * machine::tick_period_cycles) * audio_sample_rate_hz /
                               machine::pit_clock_hz;
        for (auto i = std::size_t(stopped) + 13; i < std::size_t(stopped) + 2000; ++i)
            ASSERT_EQ(s[i], 0) << i;
    }
    std::cout << "worst onset error over " << tune.size() << " notes: " << worst << " samples\n";
    EXPECT_LE(worst, 1.0);
}

// A change pushed after samples it would reach back into are rendered is drawn whole, at the first
// moment it can be: the same as if it had been pushed in time at that moment.
TEST(SpeakerRenderer, ALateChangeIsDrawnWholeAtTheFirstMomentItCanBe) {
    SpeakerRenderer late, reference;
    late.push(machine::SpeakerChange{0, true, 1193});
    std::vector<std::int16_t> late_out, reference_out;
    late.render_until(machine::tick_period_cycles, late_out);
    const std::uint64_t earliest = late.earliest_exact_change_cycles();
    late.push(machine::SpeakerChange{machine::tick_period_cycles / 2, false, 0});  // already partly rendered
    late.render_until(3 * machine::tick_period_cycles, late_out);

    reference.push(machine::SpeakerChange{0, true, 1193});
    reference.push(machine::SpeakerChange{earliest, false, 0});
    reference.render_until(3 * machine::tick_period_cycles, reference_out);
    ASSERT_EQ(late_out.size(), reference_out.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < late_out.size(); ++i) differing += late_out[i] != reference_out[i];
    EXPECT_EQ(differing, 0u);
}

// A second of the timer's clock is a whole number of samples, so a tune started a second later is the
// same samples a second later, from its start on: a step near the very start of the output, whose
// reach back is cut off there, is drawn as the same step anywhere else.
TEST(SpeakerRenderer, ATuneStartedASecondLaterIsTheSameSamplesFromTheFirst) {
    const auto render = [](std::uint64_t start) {
        SpeakerRenderer r;
        for (const machine::SpeakerChange& c :
             {machine::SpeakerChange{0, true, 2712}, machine::SpeakerChange{400, true, 149},
              machine::SpeakerChange{90'000, false, 0}, machine::SpeakerChange{91'000, true, 1193}})
            r.push(machine::SpeakerChange{start + c.at_cycles, c.sounding, c.divisor});
        std::vector<std::int16_t> out;
        r.render_until(start + 3 * machine::tick_period_cycles, out);
        return out;
    };
    const std::vector<std::int16_t> at_once = render(0);
    const std::vector<std::int16_t> later = render(machine::pit_clock_hz);
    ASSERT_EQ(later.size(), at_once.size() + audio_sample_rate_hz);
    for (std::size_t i = 0; i + 12 < audio_sample_rate_hz; ++i)
        ASSERT_EQ(later[i], 0) << i;  // before its reach
    EXPECT_TRUE(std::equal(at_once.begin(), at_once.end(), later.begin() + audio_sample_rate_hz));
}

// The window's audio callback renders in its buffers' pieces, cut again at each tick's time; the
// samples are those of one render of the whole, however they are cut.
TEST(SpeakerRenderer, RenderingInPiecesGivesTheSamplesOfOneRender) {
    const auto tune = [](SpeakerRenderer& r) {
        for (const Note& note : long_tune()) {
            if (note.start_tick > 40) break;
            r.push(machine::SpeakerChange{note.start_tick * machine::tick_period_cycles, true, note.divisor});
            r.push(machine::SpeakerChange{note.stop_tick * machine::tick_period_cycles + 77, true, 149});
        }
    };
    const std::uint64_t end = 42 * machine::tick_period_cycles;
    SpeakerRenderer whole;
    tune(whole);
    std::vector<std::int16_t> expected;
    whole.render_until(end, expected);
    for (const std::size_t piece : {std::size_t(1), std::size_t(37), std::size_t(511), std::size_t(1500)}) {
        SpeakerRenderer pieces;
        tune(pieces);
        std::vector<std::int16_t> got(expected.size());
        std::size_t done = 0;
        while (done < got.size()) {
            const std::size_t n =
                pieces.render_into(end, std::span(got).subspan(done, std::min(piece, got.size() - done)));
            ASSERT_GT(n, 0u);
            done += n;
        }
        EXPECT_EQ(got, expected) << "pieces of " << piece;
    }
}

// A wave above the output's Nyquist frequency is heard as its mean level; a high divisor still plays.
TEST(SpeakerRenderer, ExtremeDivisorsStayInRange) {
    struct Case {
        std::uint32_t divisor;
        double mean_level;  // of the full scale at the default volume
    } cases[] = {{2, 0.0}, {3, 1.0 / 3}, {1, 1.0}};
    for (const Case& c : cases) {
        SpeakerRenderer r;
        r.push(machine::SpeakerChange{0, true, c.divisor});
        std::vector<std::int16_t> out;
        r.render_until(machine::tick_period_cycles, out);
        EXPECT_NEAR(out.back(), 0.25 * 32767 * c.mean_level, 1.0) << c.divisor;
    }
    const std::vector<double> low = steady_tone(65'536, 48'000);
    const auto [lowest, highest] = std::minmax_element(low.begin(), low.end());
    EXPECT_LT(*lowest, -8000);
    EXPECT_GT(*highest, 8000);
}

}  // namespace
}  // namespace morvantis::host
