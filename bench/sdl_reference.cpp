// Yardsticks for the window's costs, from a bare SDL2 program on the same display (scripts/measure-window
// builds and runs it):
//   sdl_reference idle     a window and an audio device open (playing silence), waiting for events;
//   sdl_reference idle-pad the same with SDL's game controllers on, opening each pad that is plugged
//                          in, as a program that takes pads does (with bench/sdl_virtual_pad.cpp
//                          preloaded, one is);
//   sdl_reference present  300 presents of a changed 640 x 200 texture drawn into a 960 x 720 window,
//                          30 ms apart: how long SDL itself takes to present a frame here.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

void SDLCALL silence(void*, Uint8* stream, int bytes) {
    std::memset(stream, 0, std::size_t(bytes));
}

int idle(SDL_Window* window, bool pads) {
    SDL_AudioSpec wanted{};
    wanted.freq = 48000;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 512;
    wanted.callback = silence;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 1;
    const SDL_AudioDeviceID audio = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (audio == 0) return 1;
    SDL_PauseAudioDevice(audio, 0);
    if (pads && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return 1;
    for (SDL_Event event; SDL_WaitEvent(&event) && event.type != SDL_QUIT;) {
        if (event.type == SDL_CONTROLLERDEVICEADDED) SDL_GameControllerOpen(event.cdevice.which);
    }
    SDL_CloseAudioDevice(audio);
    (void)window;
    return 0;
}

int present(SDL_Window* window) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                        SDL_TEXTUREACCESS_STREAMING, 640, 200)
                                    : nullptr;
    if (texture == nullptr) return 1;
    std::vector<Uint32> pixels(640 * 200);
    std::vector<double> ms;
    const double frequency = double(SDL_GetPerformanceFrequency());
    for (int i = 0; i < 300; ++i) {
        for (SDL_Event event; SDL_PollEvent(&event);) {
        }
        std::fill(pixels.begin(), pixels.end(), 0xFF000000u | Uint32(i * 0x10101));
        const Uint64 start = SDL_GetPerformanceCounter();
        SDL_UpdateTexture(texture, nullptr, pixels.data(), 640 * 4);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        ms.push_back(double(SDL_GetPerformanceCounter() - start) * 1000.0 / frequency);
        SDL_Delay(30);
    }
    std::sort(ms.begin(), ms.end());
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    std::printf("bare SDL2 present (%s renderer), 960 x 720: median %.3f ms, p99 %.3f ms, max %.3f ms\n",
                info.name, ms[ms.size() / 2], ms[ms.size() * 99 / 100], ms.back());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool presenting = argc > 1 && std::strcmp(argv[1], "present") == 0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window =
        SDL_CreateWindow("sdl-reference", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720, 0);
    if (window == nullptr) return 1;
    const int status =
        presenting ? present(window) : idle(window, argc > 1 && std::strcmp(argv[1], "idle-pad") == 0);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return status;
}
