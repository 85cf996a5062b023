#pragma once
// The window's timer tick and sound through SDL. With an audio device the audio callback is the
// clock (host/tick_clock.h): it renders the speaker, mixes the spoken texts in and runs each tick at
// its time. Without one, an SDL timer counts the ticks on the performance counter from the start, so
// they never drift. Either wakes the main thread at a tick when it asked to be (a scripted wait).
#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "host/speech.h"
#include "host/tick_clock.h"
#include "host/window.h"

namespace morvantis::machine {
class Machine;
}  // namespace morvantis::machine

namespace morvantis::host {

class SdlPads;

class SdlTick final {
  public:
    // `tick_event`: the SDL event pushed to wake the main thread.
    SdlTick(const WindowOptions& options, Uint32 tick_event) : options_(options), tick_event_(tick_event) {}
    ~SdlTick() { stop(); }
    SdlTick(const SdlTick&) = delete;
    SdlTick& operator=(const SdlTick&) = delete;

    // Opens the audio device (and espeak-ng for --speak); without one the game plays silent and says so.
    void open_audio();
    bool has_audio() const { return audio_ != nullptr; }
    // The audio callback reads the pads too (SdlPads::audio_buffer_done); with no audio device, nothing does.
    void read_pads_by_audio(SdlPads* pads) { pads_ = pads; }
    // The device's buffers in the time the pads are looked for while none is open.
    std::uint32_t buffers_per(std::uint32_t ms) const;

    // Starts the tick on `machine`'s timer, and the speaker's sound.
    void start(machine::Machine& machine);
    // Stops the tick and the sound; nothing reaches into the machine once this returns.
    void stop();

    TickGate& gate() { return *gate_; }
    void wake_on_tick(bool wake) { wake_on_tick_.store(wake); }
    void say(std::string text, bool new_page);
    bool muted() const { return audio_ && audio_->muted(); }
    void toggle_mute();
    // In the background the tick and the tune stop, and the time spent there never falls due.
    void set_paused(bool paused);
    bool paused() const { return paused_; }

  private:
    static void SDLCALL audio_callback(void* tick, Uint8* stream, int bytes);
    static Uint32 SDLCALL timer_callback(Uint32 interval, void* tick);
    void tick_due();

    const WindowOptions& options_;
    Uint32 tick_event_ = 0;
    machine::Machine* machine_ = nullptr;
    std::unique_ptr<TickGate> gate_;
    std::unique_ptr<AudioClock> audio_;
    std::unique_ptr<SpeechVoice> voice_;  // --speak, with espeak-ng and an audio device
    SDL_AudioDeviceID audio_device_ = 0;
    SDL_AudioSpec got_{};
    SdlPads* pads_ = nullptr;
    SDL_TimerID tick_timer_ = 0;
    // SDL_RemoveTimer does not wait for a callback already running; this does.
    std::mutex timer_mutex_;
    bool timer_stopped_ = false;
    Uint64 timer_start_ = 0;
    std::uint64_t timer_ticks_due_ = 0;  // the timer thread's own count
    std::atomic<bool> wake_on_tick_{false};
    bool stopped_ = false;
    bool paused_ = false;
    Uint64 paused_at_ = 0;  // the performance counter when the timer's tick was paused
};

}  // namespace morvantis::host
