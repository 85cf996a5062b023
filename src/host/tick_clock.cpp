/*
 * Renders sound up to each timer tick's time and decides whether a due tick runs or waits.
 * AudioClock::fill alternates between rendering and calling tick_due_; TickGate counts ticks that
 * fall due during the game's work and runs them later, in one go.
 */
#include "host/tick_clock.h"

#include <algorithm>

#include "machine/timer.h"

namespace morvantis::host {

void TickGate::tick_due() {
    std::lock_guard lock(mutex_);
    // With max_held_ticks at 2, two ticks are counted; a third runs both and then itself, so none
    // is lost.
    if (working_ && held_ < max_held_ticks) {
        ++held_;
        return;
    }
    for (; held_ > 0; --held_) timer_.tick();
    timer_.tick();
}

std::uint64_t TickGate::game_waits() {
    std::lock_guard lock(mutex_);
    working_ = false;
    for (; held_ > 0; --held_) timer_.tick();
    return timer_.ticks_elapsed();
}

std::uint64_t TickGate::game_works() {
    std::lock_guard lock(mutex_);
    working_ = true;
    return timer_.ticks_elapsed();
}

std::uint64_t TickGate::ticks() const {
    std::lock_guard lock(mutex_);
    return timer_.ticks_elapsed();
}

void AudioClock::push(const machine::SpeakerChange& change) {
    std::lock_guard lock(mutex_);
    renderer_.push(change);
}

void AudioClock::fill(std::span<std::int16_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        // Samples are rendered only as far as the next tick's changes cannot reach back, so the changes
        // that tick makes are drawn exactly at its time.
        std::size_t got = 0;
        {
            std::lock_guard lock(mutex_);
            // The subtraction below is unsigned, so a tick period must be longer than the
            // lookahead.
            const std::uint64_t tick_at = (ticks_passed_ + 1) * machine::tick_period_cycles;
            got = renderer_.render_into(tick_at - renderer_.lookahead_cycles(), out.subspan(done));
        }
        done += got;
        // A buffer filled exactly to the limit leaves the tick to the next call, which renders 0
        // samples and runs it first.
        if (done < out.size()) {
            ++ticks_passed_;
            tick_due_();
        }
    }
    // Silenced only after rendering, so ticks and the wave go on while muted.
    if (muted_.load()) std::fill(out.begin(), out.end(), std::int16_t(0));
}

}  // namespace morvantis::host
