/*
 * Changes queued by push are taken up as rendering passes their times, so those for a stretch must
 * be pushed before it is rendered. The count of samples made so far is the clock, and both render
 * functions advance it.
 */
#include "platform/speaker_renderer.h"

#include <algorithm>
#include <cmath>

namespace morvantis::platform {

namespace {
constexpr int oversampling = 16;  // each sample averages this many points of the square wave
}

SpeakerRenderer::SpeakerRenderer(std::uint32_t sample_rate_hz, double volume)
    : sample_rate_(sample_rate_hz), amplitude_(std::clamp(volume, 0.0, 1.0) * 32767.0) {}

void SpeakerRenderer::push(const SpeakerChange& change) {
    // Once all queued changes are used the list is emptied, so it does not grow for the whole run.
    if (next_pending_ > 0 && next_pending_ == pending_.size()) {
        pending_.clear();
        next_pending_ = 0;
    }
    pending_.push_back(change);
}

std::uint64_t SpeakerRenderer::samples_for(std::uint64_t cycles) const {
    // Counted from time zero, so rounding down does not add up: at 48,000 Hz, three ticks end at
    // samples 2,636, 5,272 and 7,909.
    return (cycles * sample_rate_) / pit_clock_hz;
}

double SpeakerRenderer::level_at(double cycles) const {
    if (!current_.sounding) return 0.0;
    // Mode 3 starts high on a new count and spends half the period high, half low.
    const double period = double(current_.divisor);
    const double phase = std::fmod(cycles - double(current_.at_cycles), period);
    return phase < period / 2 ? 1.0 : -1.0;
}

std::int16_t SpeakerRenderer::next_sample() {
    const double cycles_per_sample = double(pit_clock_hz) / double(sample_rate_);
    const double start = double(samples_) * cycles_per_sample;
    double sum = 0;
    for (int i = 0; i < oversampling; ++i) {
        const double t = start + (i + 0.5) * cycles_per_sample / oversampling;
        // Several changes can carry the same tick time; the loop takes them all and the last one
        // holds.
        while (next_pending_ < pending_.size() && double(pending_[next_pending_].at_cycles) <= t)
            current_ = pending_[next_pending_++];
        sum += level_at(t);
    }
    ++samples_;
    // Averaging softens the edges: 12 points high and 4 low give half the amplitude.
    return std::int16_t(std::lround(amplitude_ * sum / oversampling));
}

void SpeakerRenderer::render_until(std::uint64_t end_cycles, std::vector<std::int16_t>& out) {
    const std::uint64_t end = samples_for(end_cycles);
    while (samples_ < end) out.push_back(next_sample());
}

std::size_t SpeakerRenderer::render_into(std::uint64_t end_cycles, std::span<std::int16_t> out) {
    const std::uint64_t end = samples_for(end_cycles);
    std::size_t n = 0;
    while (samples_ < end && n < out.size()) out[n++] = next_sample();
    // When the buffer fills first, the next call carries on from the sample reached.
    return n;
}

}  // namespace morvantis::platform
