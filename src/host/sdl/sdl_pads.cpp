/*
 * Opens game controllers and passes their buttons and left stick to the key funnel. SDL's pad
 * state is refreshed from the audio buffers when there is audio, otherwise by SDL itself, with a
 * timer to wake the main thread while no pad is open. handle() keeps the list of open pads, and
 * pad_open_ tells the callbacks whether it is empty.
 */
#include "host/sdl/sdl_pads.h"

#include <algorithm>

#include "host/sdl/sdl_tick.h"

namespace morvantis::host {

// handle() casts SDL's button numbers straight to PadButton, so the two enumerations must agree.
static_assert(int(PadButton::a) == SDL_CONTROLLER_BUTTON_A &&
              int(PadButton::back) == SDL_CONTROLLER_BUTTON_BACK);
static_assert(int(PadButton::left_shoulder) == SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
static_assert(int(PadButton::dpad_up) == SDL_CONTROLLER_BUTTON_DPAD_UP &&
              int(PadButton::dpad_right) == SDL_CONTROLLER_BUTTON_DPAD_RIGHT);

void SdlPads::start(SdlTick& tick) {
    // With audio, SDL's own automatic update is turned off, as audio_buffer_done() does that work.
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, tick.has_audio() ? "0" : "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;
    by_audio_ = tick.has_audio();
    if (by_audio_) {
        // Set before the tick is given this object, because audio_buffer_done() reads it.
        buffers_per_look_ = tick.buffers_per(look_ms);
        tick.read_pads_by_audio(this);
    } else {
        look_timer_ = SDL_AddTimer(look_ms, &SdlPads::look_callback, this);
    }
}

void SdlPads::stop() {
    if (look_timer_ != 0) SDL_RemoveTimer(look_timer_);
    look_timer_ = 0;
    for (SDL_GameController* pad : pads_) SDL_GameControllerClose(pad);
    pads_.clear();
}

// An open pad is updated at every buffer; with none open, one buffer in buffers_per_look_ is
// enough to look for new pads.
void SdlPads::audio_buffer_done() {
    // What the pads did since the last buffer becomes SDL's events, which wake the main thread.
    if (by_audio_ && (pad_open_.load() || ++buffers_since_look_ >= buffers_per_look_)) {
        buffers_since_look_ = 0;
        SDL_GameControllerUpdate();
    }
}

void SdlPads::update_now() {
    if (by_audio_ && pad_open_.load()) SDL_GameControllerUpdate();
}

Uint32 SDLCALL SdlPads::look_callback(Uint32 interval, void* pads) {
    auto& self = *static_cast<SdlPads*>(pads);
    if (self.pad_open_.load()) return interval;  // a pad's own events wake the wait
    SDL_Event event{};
    event.type = self.wake_event_;
    SDL_PushEvent(&event);
    // Returning the interval keeps the timer running; 0 would end it.
    return interval;
}

bool SdlPads::handle(const SDL_Event& event, KeyFunnel& keys) {
    const Uint64 now = SDL_GetTicks64();
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // Here `which` is a device index, but in the removal event it is an instance id, hence
            // the search through pads_ there.
            if (SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which)) pads_.push_back(pad);
            pad_open_.store(!pads_.empty());
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            std::erase_if(pads_, [&](SDL_GameController* pad) {
                if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) != event.cdevice.which)
                    return false;
                SDL_GameControllerClose(pad);
                return true;
            });
            pad_open_.store(!pads_.empty());
            keys.pad_removed();
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            // Buttons numbered after the D-pad's are not passed on, yet still count as handled.
            if (event.cbutton.button <= SDL_CONTROLLER_BUTTON_DPAD_RIGHT)
                keys.pad_button(PadButton(event.cbutton.button), event.type == SDL_CONTROLLERBUTTONDOWN, now);
            return true;
        case SDL_CONTROLLERAXISMOTION:
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ||
                event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                keys.pad_stick_axis(event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY, event.caxis.value, now);
            return true;
        default:
            return false;
    }
}

}  // namespace morvantis::host
