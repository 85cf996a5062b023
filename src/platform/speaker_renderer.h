#pragma once
// Turns the speaker's changes into 16-bit mono samples. The speaker is a square wave of
// pit_clock_hz / divisor Hz while it sounds, and rests at zero while silent.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/pc_constants.h"
#include "platform/speaker.h"

namespace morvantis::platform {

class SpeakerRenderer final {
public:
    explicit SpeakerRenderer(std::uint32_t sample_rate_hz = audio_sample_rate_hz, double volume = 0.25);

    // Changes must come in time order, at or after the last rendered time.
    void push(const SpeakerChange& change);

    // Appends the samples from the last rendered time up to `end_cycles` (timer clock) to `out`.
    void render_until(std::uint64_t end_cycles, std::vector<std::int16_t>& out);
    // The same into a fixed buffer: renders at most out.size() samples, returns how many.
    std::size_t render_into(std::uint64_t end_cycles, std::span<std::int16_t> out);

    std::uint64_t samples_rendered() const { return samples_; }
    std::uint32_t sample_rate() const { return sample_rate_; }

private:
    double level_at(double cycles) const;
    std::int16_t next_sample();
    std::uint64_t samples_for(std::uint64_t cycles) const;

    std::uint32_t sample_rate_;
    double amplitude_;
    std::vector<SpeakerChange> pending_;
    std::size_t next_pending_ = 0;
    SpeakerChange current_{};
    std::uint64_t samples_ = 0;
};

}  // namespace morvantis::platform
