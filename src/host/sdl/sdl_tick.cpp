#include "host/sdl/sdl_tick.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>

#include "host/espeak_speech.h"
#include "host/sdl/sdl_pads.h"
#include "host/speaker_renderer.h"
#include "machine/machine.h"

namespace morvantis::host {

namespace {

// The audio buffer: 512 frames at 48 kHz, about 10.7 ms.
constexpr Uint16 audio_buffer_frames = 512;

void say_nothing(const char*, int, const char*, int, const char*, ...) {}

// Without a sound card the ALSA library prints a screenful of its own errors while SDL tries it; the
// game's one line "no sound" says all a player needs. SDL loads the library when it tries it; loaded
// here first, the same library gets a handler that says nothing, and stays loaded for SDL's use.
void quieten_alsa() {
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (alsa == nullptr) return;
    using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetErrorHandler = int (*)(ErrorHandler);
    if (auto set = reinterpret_cast<SetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(&say_nothing);
}

}  // namespace

void SdlTick::open_audio() {
    quieten_alsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "morvantis: no sound (%s)\n", SDL_GetError());
        return;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = int(audio_sample_rate_hz);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = audio_buffer_frames;
    wanted.callback = &SdlTick::audio_callback;
    wanted.userdata = this;
    audio_device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got_, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (audio_device_ == 0) {
        std::fprintf(stderr, "morvantis: no sound (%s)\n", SDL_GetError());
        return;
    }
    const double volume = full_volume * std::clamp(options_.volume_percent, 0, 100) / 100.0;
    audio_ = std::make_unique<AudioClock>(std::uint32_t(got_.freq), volume, [this] { tick_due(); });
    audio_->set_muted(options_.mute);
    if (options_.speak) {
        std::string error;
        std::unique_ptr<SpeechSynthesizer> synthesizer = open_espeak_synthesizer(error);
        if (synthesizer) {
            // The voice follows --volume, and muting (--mute, Ctrl+M) silences it with the tune.
            voice_ = std::make_unique<SpeechVoice>(std::move(synthesizer), std::uint32_t(got_.freq),
                                                   std::clamp(options_.volume_percent, 0, 100) / 100.0);
            voice_->set_muted(options_.mute);
        } else {
            std::fprintf(stderr, "morvantis: --speak: %s; playing without speech\n", error.c_str());
        }
    }
}

std::uint32_t SdlTick::buffers_per(std::uint32_t ms) const {
    return std::max<std::uint32_t>(
        1, std::uint32_t(std::uint64_t(got_.freq) * ms / (1000 * std::max<Uint16>(got_.samples, 1))));
}

void SdlTick::start(machine::Machine& machine) {
    machine_ = &machine;
    gate_ = std::make_unique<TickGate>(machine.timer);
    if (audio_) {
        machine.speaker.set_listener([this](const machine::SpeakerChange& change) { audio_->push(change); });
        SDL_PauseAudioDevice(audio_device_, 0);
    } else {
        timer_start_ = SDL_GetPerformanceCounter();
        tick_timer_ = SDL_AddTimer(1, &SdlTick::timer_callback, this);
    }
}

void SdlTick::stop() {
    if (stopped_) return;
    stopped_ = true;
    if (tick_timer_ != 0) {
        SDL_RemoveTimer(tick_timer_);
        std::lock_guard lock(timer_mutex_);
        timer_stopped_ = true;
    }
    if (audio_device_ != 0) SDL_CloseAudioDevice(audio_device_);
    voice_.reset();
    tick_timer_ = 0;
    audio_device_ = 0;
    if (machine_ != nullptr) machine_->speaker.set_listener(nullptr);
}

void SDLCALL SdlTick::audio_callback(void* tick, Uint8* stream, int bytes) {
    auto& self = *static_cast<SdlTick*>(tick);
    const std::span<std::int16_t> samples(reinterpret_cast<std::int16_t*>(stream), std::size_t(bytes) / 2);
    self.audio_->fill(samples);
    if (self.voice_) self.voice_->mix(samples);
    if (self.pads_ != nullptr) self.pads_->audio_buffer_done();
}

Uint32 SDLCALL SdlTick::timer_callback(Uint32, void* tick) {
    auto& self = *static_cast<SdlTick*>(tick);
    std::lock_guard lock(self.timer_mutex_);
    if (self.timer_stopped_) return 0;
    if (self.paused_) return 50;
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const Uint64 elapsed = SDL_GetPerformanceCounter() - self.timer_start_;
    // Ticks fall due on the timer's own clock, counted from the start, so they never drift.
    const auto cycles = std::uint64_t(double(elapsed) * double(machine::pit_clock_hz) / double(frequency));
    while (self.timer_ticks_due_ < cycles / machine::tick_period_cycles) {
        ++self.timer_ticks_due_;
        self.tick_due();
    }
    const std::uint64_t next = (self.timer_ticks_due_ + 1) * machine::tick_period_cycles;
    const double wait_ms = double(next - cycles) * 1000.0 / double(machine::pit_clock_hz);
    return Uint32(std::max(1.0, std::ceil(wait_ms)));
}

void SdlTick::tick_due() {
    gate_->tick_due();
    if (wake_on_tick_.load()) {
        SDL_Event event{};
        event.type = tick_event_;
        SDL_PushEvent(&event);
    }
}

void SdlTick::say(std::string text, bool new_page) {
    if (voice_) voice_->say(std::move(text), new_page);
}

void SdlTick::toggle_mute() {
    if (audio_) audio_->set_muted(!audio_->muted());
    if (voice_) voice_->set_muted(audio_->muted());
}

void SdlTick::set_paused(bool paused) {
    if (paused == paused_ || stopped_) return;
    // The tune's device stops asking for sound, and with it the tick; without one the timer's own
    // clock is set back by the time spent in the background, so no ticks fall due for it.
    if (audio_device_ != 0) SDL_PauseAudioDevice(audio_device_, paused ? 1 : 0);
    std::lock_guard lock(timer_mutex_);
    if (paused)
        paused_at_ = SDL_GetPerformanceCounter();
    else
        timer_start_ += SDL_GetPerformanceCounter() - paused_at_;
    paused_ = paused;
}

}  // namespace morvantis::host
