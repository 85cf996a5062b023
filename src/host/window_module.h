#pragma once
// The window as a module opened at run time: the program's loader (host/window_loader/) opens
// morvantis-window-sdl.so and calls the one function it exports, so that a headless run never loads
// SDL2 and the libraries it stands on. The module is built from the same sources as the program and
// found beside it, so both sides agree on WindowOptions and KeyScript; the host it returns belongs to
// the caller, and the module stays loaded while the program runs.
#include <string>

#include "host/window.h"

namespace morvantis::host {

inline constexpr const char* window_module_file = "morvantis-window-sdl.so";
inline constexpr const char* window_module_entry = "morvantis_window_open";

}  // namespace morvantis::host

extern "C" {
using MorvantisWindowOpen = morvantis::host::WindowHost* (*)(const morvantis::host::WindowOptions* options,
                                                             morvantis::host::KeyScript* scripted_keys,
                                                             std::string* error);
__attribute__((visibility("default"))) morvantis::host::WindowHost* morvantis_window_open(
    const morvantis::host::WindowOptions* options, morvantis::host::KeyScript* scripted_keys,
    std::string* error);
}
