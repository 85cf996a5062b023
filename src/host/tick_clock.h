#pragma once
// The timer tick in a window. The audio stream is the clock: the sound is rendered up to each tick's
// time and the tick runs there, so the music keeps sample-exact time with no jitter and no drift.
// Without an audio device a timer thread says when a tick is due instead.
//
// A due tick runs at once while the game waits for a key. While the game works on a key it was
// given, due ticks are held back until it next waits, as they are in the headless runner, where the
// game's own work takes no time: a recorded session then replays tick for tick. The game's work is
// far shorter than a tick; should it ever take longer than max_held_ticks, the held ticks run anyway.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>

#include "host/speaker_renderer.h"
#include "machine/speaker.h"

namespace morvantis::machine {
class SystemTimer;
}  // namespace morvantis::machine

namespace morvantis::host {

class TickGate final {
  public:
    static constexpr std::uint32_t max_held_ticks = 2;

    explicit TickGate(machine::SystemTimer& timer) : timer_(timer) {}

    // From the audio or timer thread: the next tick's time has come.
    void tick_due();
    // The game starts waiting for a key: held ticks run now. Returns the ticks elapsed.
    std::uint64_t game_waits();
    // The game was given a key and works on it: ticks are held from now. Returns the ticks elapsed.
    std::uint64_t game_works();
    std::uint64_t ticks() const;

  private:
    machine::SystemTimer& timer_;
    mutable std::mutex mutex_;  // every tick runs under it, so the count read under it is exact
    bool working_ = true;       // the game works from its start until it first waits
    std::uint32_t held_ = 0;
};

class AudioClock final {
  public:
    // `tick_due` runs on the audio thread at each tick's time, without the clock's lock held.
    AudioClock(std::uint32_t sample_rate_hz, double volume, std::function<void()> tick_due)
        : renderer_(sample_rate_hz, volume), tick_due_(std::move(tick_due)) {}

    // The speaker's listener, from any thread.
    void push(const machine::SpeakerChange& change);
    // The audio callback: renders the next samples, running each tick when the stream reaches it.
    void fill(std::span<std::int16_t> out);

    void set_muted(bool muted) { muted_.store(muted); }
    bool muted() const { return muted_.load(); }
    std::uint64_t ticks_passed() const { return ticks_passed_; }

  private:
    std::mutex mutex_;
    SpeakerRenderer renderer_;
    std::function<void()> tick_due_;
    std::uint64_t ticks_passed_ = 0;  // the audio thread's own count of the ticks the stream has reached
    std::atomic<bool> muted_{false};
};

}  // namespace morvantis::host
