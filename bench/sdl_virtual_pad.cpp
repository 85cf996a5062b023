// A game pad plugged in, for measuring what one costs where there is none: preloaded into a program
// that uses SDL2 (LD_PRELOAD, scripts/measure-window builds it), it attaches SDL's virtual game
// controller a second after the program has started SDL's joystick subsystem, and leaves it at rest.
// SDL reads a virtual pad the way it reads a real one, at every update of its joysticks.
#include <SDL.h>

#include <thread>

namespace {

const bool plugged_in = [] {
    std::thread([] {
        for (int i = 0; i < 600 && SDL_WasInit(SDL_INIT_JOYSTICK) == 0; ++i) SDL_Delay(50);
        if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0) return;
        SDL_Delay(1000);
        SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                  SDL_CONTROLLER_BUTTON_MAX, 0);
    }).detach();
    return true;
}();

}  // namespace
