#include "host/speaker_renderer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace morvantis::host {

namespace {

// The band-limited step. Its kernel is a sinc with its cut-off at the output's Nyquist frequency under
// a Kaiser window `step_half_width` samples either side. With beta 10 the window's side lobes stay
// about 100 dB down, and its transition band (about 17-31 kHz at 48 kHz) ends before 32 kHz, the
// lowest frequency that folds back below 16 kHz; what folds between 16 and 24 kHz is out of hearing.
constexpr int step_half_width = 12;  // samples
constexpr double kaiser_beta = 10.0;
constexpr double cutoff = 0.5;  // of the sample rate
// The step is kept at this many points per sample and read by linear interpolation; the error of
// that reading stays below 1e-6 of a step, more than 100 dB under the wave.
constexpr int table_phases = 512;
constexpr int table_points = 2 * step_half_width * table_phases + 1;
constexpr int integration_substeps = 8;  // Simpson's rule points between two table points (even)

// A wave whose frequency is above the output's Nyquist frequency has no audible edge left: it is
// drawn as its mean level. That also bounds the edges a sample has to add up.
constexpr std::uint64_t min_audible_period_samples = 2;

double bessel_i0(double x) {
    double sum = 1, term = 1;
    const double q = x * x / 4;
    for (int k = 1; k < 200 && term > sum * 1e-17; ++k) {
        term *= q / (double(k) * double(k));
        sum += term;
    }
    return sum;
}

double kernel(double x) {
    const double r = x / step_half_width;
    if (r <= -1 || r >= 1) return 0;
    const double window = bessel_i0(kaiser_beta * std::sqrt(1 - r * r)) / bessel_i0(kaiser_beta);
    const double a = 2 * cutoff * x;
    const double sinc = a == 0 ? 1.0 : std::sin(std::numbers::pi * a) / (std::numbers::pi * a);
    return 2 * cutoff * sinc * window;
}

// A step's place in the table steps by a sample's worth of points from one sample to the next: the
// table holds this many of those strides, from each of the first table_phases points.
constexpr int table_strides = table_points / table_phases + 1;
constexpr std::size_t cache_line_bytes = 64;

struct StepTable {
    // The two table points either side of where a step falls on a sample, for the interpolation.
    struct Points {
        double at = 0;
        double next = 0;
    };
    // Point i of the step with the point after it, kept at [i % table_phases][i / table_phases]: a step
    // reads its points side by side in memory, where in the step they lie a sample's worth apart.
    std::vector<Points> by_phase = std::vector<Points>(table_phases * table_strides);

    StepTable() {
        // The running integral of the kernel, from 0 at -half_width, scaled to end at exactly 1.
        std::vector<double> value(table_points + 1);
        const double h = 1.0 / (double(table_phases) * integration_substeps);
        double sum = 0;
        value[0] = 0;
        for (int i = 1; i < table_points; ++i) {
            const double x0 = -step_half_width + double(i - 1) / table_phases;
            double simpson = kernel(x0) + kernel(x0 + integration_substeps * h);
            for (int j = 1; j < integration_substeps; ++j) simpson += (j % 2 ? 4 : 2) * kernel(x0 + j * h);
            sum += simpson * h / 3;
            value[std::size_t(i)] = sum;
        }
        for (double& v : value) v /= sum;
        // Exactly symmetric about the middle, so a rise and a fall cancel where they should.
        for (int i = 0; i <= table_points / 2; ++i) {
            const double mean = (value[std::size_t(i)] + 1 - value[std::size_t(table_points - 1 - i)]) / 2;
            value[std::size_t(i)] = mean;
            value[std::size_t(table_points - 1 - i)] = 1 - mean;
        }
        value[table_points] = 1;  // a guard for the interpolation at the very end
        for (int phase = 0; phase < table_phases; ++phase)
            for (int stride = 0; stride < table_strides; ++stride) {
                // The last point read is the guard; pairs past it are never read.
                const auto i = std::size_t(std::min(phase + stride * table_phases, table_points - 1));
                by_phase[std::size_t(phase * table_strides + stride)] = {value[i], value[i + 1]};
            }
    }
};

const StepTable& step_table() {
    static const StepTable table;
    return table;
}

// std::round half away from zero, held to the 16-bit range, without a library call per sample. The
// value is held first, which gives the same result: rounding never leaves the range it is held to.
std::int16_t to_sample(double v) {
    const double held = std::clamp(v, -32768.0, 32767.0);
    const auto whole = std::int32_t(held);
    const double rest = held - double(whole);                           // exact
    return std::int16_t(whole + int(rest >= 0.5) - int(rest <= -0.5));  // no branch on the sound
}

}  // namespace

SpeakerRenderer::SpeakerRenderer(std::uint32_t sample_rate_hz, double volume)
    : sample_rate_(sample_rate_hz), amplitude_(std::clamp(volume, 0.0, 1.0) * 32767.0) {}

std::uint64_t SpeakerRenderer::lookahead_cycles() const {
    return (std::uint64_t(step_half_width) * machine::pit_clock_hz + sample_rate_ - 1) / sample_rate_ + 1;
}

std::uint64_t SpeakerRenderer::earliest_exact_change_cycles() const {
    if (samples_ == 0) return 0;
    return (samples_ * machine::pit_clock_hz + sample_rate_ - 1) / sample_rate_ + lookahead_cycles();
}

std::uint64_t SpeakerRenderer::samples_for(std::uint64_t cycles) const {
    return (cycles * sample_rate_) / machine::pit_clock_hz;
}

void SpeakerRenderer::push(const machine::SpeakerChange& change) {
    machine::SpeakerChange c = change;
    // A change that comes too late for its whole step is drawn at the first moment it can be.
    c.at_cycles = std::max(c.at_cycles, earliest_exact_change_cycles());
    if (!pending_.empty()) c.at_cycles = std::max(c.at_cycles, pending_.back().at_cycles);
    pending_.push_back(c);
}

void SpeakerRenderer::add_step(std::uint64_t at_cycles, double new_level) {
    const double size = new_level - level_;
    level_ = new_level;
    if (size == 0) return;
    if (steps_settled_ < steps_.size() && steps_.back().at_cycles == at_cycles) {
        steps_.back().size += size;
        return;
    }
    // Times in units of 1 / (pit_clock_hz x sample rate) s: sample s is at s x pit_clock_hz, the step at
    // at_cycles x rate, and it reaches the samples less than step_half_width samples either side.
    const std::uint64_t centre = at_cycles * sample_rate_;
    const std::uint64_t reach = std::uint64_t(step_half_width) * machine::pit_clock_hz;
    Step step{at_cycles, size};
    step.first_sample = centre < reach ? 0 : (centre - reach) / machine::pit_clock_hz + 1;
    step.settled_sample = (centre + reach + machine::pit_clock_hz - 1) / machine::pit_clock_hz;
    const double x = double(std::int64_t(step.first_sample * machine::pit_clock_hz) - std::int64_t(centre)) /
                     double(machine::pit_clock_hz);
    const double position = (x + step_half_width) * table_phases;
    step.first_point = std::size_t(position);
    step.fraction = position - double(step.first_point);
    steps_.push_back(step);
}

std::uint64_t SpeakerRenderer::next_edge_cycles() const {
    if (!wave_running_) return std::numeric_limits<std::uint64_t>::max();
    // Edge k of a wave: odd edges fall to low after the high part, even ones rise at each full count.
    return wave_start_ + (wave_next_edge_ / 2) * wave_divisor_ + (wave_next_edge_ % 2) * wave_high_cycles_;
}

void SpeakerRenderer::apply(const machine::SpeakerChange& change) {
    wave_running_ = false;
    if (!change.sounding) {
        add_step(change.at_cycles, 0);
        return;
    }
    const std::uint64_t divisor = std::max<std::uint32_t>(change.divisor, 1);
    const std::uint64_t high = (divisor + 1) / 2;
    if (divisor * sample_rate_ < min_audible_period_samples * machine::pit_clock_hz) {
        add_step(change.at_cycles, double(high) * 2 / double(divisor) - 1);
        return;
    }
    // A new count starts the wave high.
    add_step(change.at_cycles, 1);
    wave_running_ = true;
    wave_start_ = change.at_cycles;
    wave_divisor_ = divisor;
    wave_high_cycles_ = high;
    wave_next_edge_ = 1;
}

void SpeakerRenderer::generate_until(std::uint64_t horizon_cycles) {
    if (horizon_cycles <= generated_until_) return;
    for (;;) {
        const std::uint64_t change_at =
            pending_.empty() ? std::numeric_limits<std::uint64_t>::max() : pending_.front().at_cycles;
        const std::uint64_t edge_at = next_edge_cycles();
        if (std::min(change_at, edge_at) >= horizon_cycles) break;
        if (change_at <= edge_at) {
            apply(pending_.front());
            pending_.pop_front();
        } else {
            add_step(edge_at, wave_next_edge_ % 2 ? -1.0 : 1.0);
            ++wave_next_edge_;
        }
    }
    generated_until_ = horizon_cycles;
}

void SpeakerRenderer::render_block(std::span<std::int16_t> out) {
    if (out.empty()) return;
    steps_.erase(steps_.begin(), steps_.begin() + std::ptrdiff_t(steps_settled_));
    steps_settled_ = 0;
    // Every step whose reach covers the block's last sample, that is every step before it plus
    // half_width samples.
    const std::uint64_t first = samples_;
    const std::uint64_t end = first + out.size();
    const std::uint64_t reach = (end - 1 + step_half_width) * machine::pit_clock_hz;
    generate_until(reach / sample_rate_ + (reach % sample_rate_ != 0 ? 1 : 0));

    // A sample's level is the level of the steps settled by then, plus the part of each step still
    // reaching it, added in the steps' time order. Most samples lie beyond every step's reach (all of
    // them while the speaker rests): they are the settled level's one sample, a run at a time. Where
    // steps reach, the settled level is laid down and each step adds itself to the samples it reaches:
    // the same sums, in the same order.
    const std::vector<StepTable::Points>& table = step_table().by_phase;
    const auto points_from = [&](const Step& step, std::uint64_t from) {
        return &table[(step.first_point % table_phases) * table_strides + step.first_point / table_phases +
                      std::size_t(from - step.first_sample)];
    };
    // The steps' points are asked for first: from a table that other work drove out of the cache
    // since the last buffer, they arrive while the samples before them are made.
    for (const Step& step : steps_) {
        if (step.first_sample >= end) break;  // in time order: no later step reaches the block either
        const auto* from =
            reinterpret_cast<const char*>(points_from(step, std::max(step.first_sample, first)));
        const auto* to = reinterpret_cast<const char*>(points_from(step, std::min(step.settled_sample, end)));
        for (const char* line = from; line < to; line += cache_line_bytes) __builtin_prefetch(line);
    }
    const auto settle_until = [&](std::uint64_t s) {
        while (steps_settled_ < steps_.size() && steps_[steps_settled_].settled_sample <= s)
            settled_level_ += steps_[steps_settled_++].size;
    };
    const auto at = [&](std::uint64_t s) { return std::ptrdiff_t(s - first); };
    for (std::uint64_t s = first; s < end;) {
        settle_until(s);
        const std::size_t reaching = steps_settled_;  // the first step not settled at s
        if (reaching == steps_.size() || steps_[reaching].first_sample > s) {
            const std::uint64_t until =
                reaching == steps_.size() ? end : std::min(steps_[reaching].first_sample, end);
            std::fill(out.begin() + at(s), out.begin() + at(until), to_sample(amplitude_ * settled_level_));
            s = until;
            continue;
        }
        // The steps reaching s, and each later one that reaches a sample the steps before it reach.
        std::size_t past = reaching + 1;
        std::uint64_t until = steps_[reaching].settled_sample;
        for (; past < steps_.size() && steps_[past].first_sample < until; ++past)
            until = steps_[past].settled_sample;
        until = std::min(until, end);
        const std::span<double> levels =
            std::span(levels_).subspan(std::size_t(at(s)), std::size_t(until - s));
        for (std::uint64_t t = s; t < until;) {
            settle_until(t);
            const std::uint64_t run_end = steps_settled_ < steps_.size()
                                              ? std::min(steps_[steps_settled_].settled_sample, until)
                                              : until;
            std::fill(levels.begin() + std::ptrdiff_t(t - s), levels.begin() + std::ptrdiff_t(run_end - s),
                      settled_level_);
            t = run_end;
        }
        for (std::size_t k = reaching; k < past; ++k) {
            const Step& step = steps_[k];
            const std::uint64_t from = std::max(step.first_sample, s);
            const std::uint64_t to = std::min(step.settled_sample, until);
            const StepTable::Points* points = points_from(step, from);
            for (std::uint64_t t = from; t < to; ++t, ++points)
                levels[std::size_t(t - s)] +=
                    step.size * (points->at + step.fraction * (points->next - points->at));
        }
        for (std::size_t j = 0; j < levels.size(); ++j)
            out[std::size_t(at(s)) + j] = to_sample(amplitude_ * levels[j]);
        s = until;
    }
    samples_ = end;
}

void SpeakerRenderer::render_until(std::uint64_t end_cycles, std::vector<std::int16_t>& out) {
    const std::uint64_t end = samples_for(end_cycles);
    while (samples_ < end) {
        const std::size_t n = std::size_t(std::min<std::uint64_t>(end - samples_, block_samples));
        const std::size_t at = out.size();
        out.resize(at + n);
        render_block(std::span(out).subspan(at, n));
    }
}

std::size_t SpeakerRenderer::render_into(std::uint64_t end_cycles, std::span<std::int16_t> out) {
    const std::uint64_t end = samples_for(end_cycles);
    std::size_t n = 0;
    while (samples_ < end && n < out.size()) {
        const std::size_t count =
            std::size_t(std::min<std::uint64_t>({end - samples_, block_samples, out.size() - n}));
        render_block(out.subspan(n, count));
        n += count;
    }
    return n;
}

}  // namespace morvantis::host
