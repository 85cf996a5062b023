#pragma once
// The window's game pads through SDL's game controller API: pads plugged in are opened, and their
// buttons and left stick go to the key funnel, which types the keys they stand for (host/pad_input.h).
//
// SDL notices a pad plugged in only when it looks for one. With an audio device the audio callback
// looks at a slow pace while no pad is open, and reads an open pad at every buffer (every 10.7 ms,
// about a USB pad's own report rate); SDL left to itself would wake the main thread every
// millisecond to read it. Without an audio device SDL reads the pads, and a timer wakes it to look.
#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "host/key_funnel.h"

namespace morvantis::host {

class SdlTick;

class SdlPads final {
  public:
    static constexpr Uint32 look_ms = 1000;

    // `wake_event`: the event the look timer pushes to wake the main thread.
    explicit SdlPads(Uint32 wake_event) : wake_event_(wake_event) {}
    ~SdlPads() { stop(); }
    SdlPads(const SdlPads&) = delete;
    SdlPads& operator=(const SdlPads&) = delete;

    // A pad is a convenience: without the subsystem the game is played as before, and says nothing.
    void start(SdlTick& tick);
    void stop();
    // From the audio thread after each buffer.
    void audio_buffer_done();
    // What an open pad did up to now becomes SDL's events.
    void update_now();
    // A pad's event; returns false for any other.
    bool handle(const SDL_Event& event, KeyFunnel& keys);

  private:
    static Uint32 SDLCALL look_callback(Uint32 interval, void* pads);

    Uint32 wake_event_ = 0;
    std::vector<SDL_GameController*> pads_;
    SDL_TimerID look_timer_ = 0;
    std::atomic<bool> pad_open_{false};  // read by the timer and audio threads
    bool by_audio_ = false;              // the audio callback reads the pads
    std::uint32_t buffers_per_look_ = 1;
    std::uint32_t buffers_since_look_ = 0;  // the audio thread's own count
};

}  // namespace morvantis::host
