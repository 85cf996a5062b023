#pragma once
// Turns the speaker's changes into 16-bit mono samples. The speaker is a square wave of
// pit_clock_hz / divisor Hz while it sounds (timer mode 3: high for the first half of each count,
// the longer half when the count is odd), and rests at zero while silent.
//
// Every edge of that wave, and every start and stop, is drawn as a band-limited step (an integrated
// Kaiser-windowed sinc) centred on its exact time on the timer's clock, so nothing above the output's
// Nyquist frequency folds back into the audible band. A step reaches back lookahead_cycles() before
// its time, so a change is drawn exactly only when it is pushed before the samples it reaches back into
// are rendered; one that comes later is drawn whole at earliest_exact_change_cycles() instead.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "machine/pc_constants.h"
#include "machine/speaker.h"

namespace morvantis::host {

// The sample rate of every rendered speaker output (WAV files, the audio device where it allows).
inline constexpr std::uint32_t audio_sample_rate_hz = 48'000;
// The level of the speaker's full swing at volume 100 (of 1, the samples' full scale): loud enough,
// with room for the band-limited steps' overshoot. Every output that plays the speaker uses it.
inline constexpr double full_volume = 0.25;

class SpeakerRenderer final {
  public:
    explicit SpeakerRenderer(std::uint32_t sample_rate_hz = audio_sample_rate_hz,
                             double volume = full_volume);

    // Changes must come in time order, at or after the last rendered time.
    void push(const machine::SpeakerChange& change);

    // Appends the samples from the last rendered time up to `end_cycles` (timer clock) to `out`.
    void render_until(std::uint64_t end_cycles, std::vector<std::int16_t>& out);
    // The same into a fixed buffer: renders at most out.size() samples, returns how many.
    std::size_t render_into(std::uint64_t end_cycles, std::span<std::int16_t> out);

    std::uint64_t samples_rendered() const { return samples_; }
    std::uint32_t sample_rate() const { return sample_rate_; }
    // How far past the samples rendered the changes must be known to be drawn at their own time.
    std::uint64_t lookahead_cycles() const;
    // The earliest time a change pushed now is drawn at: the next sample's time plus the lookahead
    // (0 before anything is rendered).
    std::uint64_t earliest_exact_change_cycles() const;

  private:
    struct Step {
        std::uint64_t at_cycles = 0;
        double size = 0;
        // The samples the step reaches, and its place in the step table at the first of them: from one
        // sample to the next that place moves on by exactly one sample's worth of table points.
        std::uint64_t first_sample = 0;
        std::uint64_t settled_sample = 0;  // the first sample past its reach
        std::size_t first_point = 0;
        double fraction = 0;
    };

    std::uint64_t samples_for(std::uint64_t cycles) const;
    void render_block(std::span<std::int16_t> out);
    void generate_until(std::uint64_t horizon_cycles);
    void apply(const machine::SpeakerChange& change);
    void add_step(std::uint64_t at_cycles, double new_level);
    std::uint64_t next_edge_cycles() const;

    // Samples are rendered in blocks: every step a block's samples reach is drawn before the block.
    static constexpr std::size_t block_samples = 512;

    std::uint32_t sample_rate_;
    double amplitude_;
    std::deque<machine::SpeakerChange> pending_;
    // Drawn steps in time order; those before steps_settled_ have settled and go at the next block.
    // Kept in one run of memory that stops growing once it holds the most steps a block reaches.
    std::vector<Step> steps_;
    std::size_t steps_settled_ = 0;
    double settled_level_ = 0;           // the level before the first unsettled step
    double level_ = 0;                   // the level after the last step
    std::uint64_t generated_until_ = 0;  // every step before this time is in steps_ or settled

    // The square wave sounding now: its first edge index still to come, counted from its start.
    bool wave_running_ = false;
    std::uint64_t wave_start_ = 0;
    std::uint64_t wave_divisor_ = 0;
    std::uint64_t wave_high_cycles_ = 0;
    std::uint64_t wave_next_edge_ = 0;

    std::uint64_t samples_ = 0;
    std::array<double, block_samples> levels_{};  // the block's samples before they are scaled
};

}  // namespace morvantis::host
