// The yardstick for the window's idle cost: a bare SDL2 program with a window and an audio device
// open (playing silence), doing nothing but wait for events. scripts/measure-window builds and runs it.
#include <SDL.h>

#include <cstring>

namespace {

void SDLCALL silence(void*, Uint8* stream, int bytes) { std::memset(stream, 0, std::size_t(bytes)); }

}  // namespace

int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("sdl-idle-reference", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960,
                                          720, SDL_WINDOW_RESIZABLE);
    SDL_AudioSpec wanted{};
    wanted.freq = 48000;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 512;
    wanted.callback = silence;
    const SDL_AudioDeviceID audio = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (window == nullptr || audio == 0) return 1;
    SDL_PauseAudioDevice(audio, 0);
    for (SDL_Event event; SDL_WaitEvent(&event) && event.type != SDL_QUIT;) {
    }
    SDL_CloseAudioDevice(audio);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
