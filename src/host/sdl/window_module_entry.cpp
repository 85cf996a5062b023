// What the window module exports: the SDL2 window behind the plain entry the loader looks up.
#include "host/window_module.h"

extern "C" morvantis::host::WindowHost* morvantis_window_open(const morvantis::host::WindowOptions* options,
                                                              morvantis::host::KeyScript* scripted_keys,
                                                              std::string* error) {
    return morvantis::host::WindowHost::open(*options, std::move(*scripted_keys), *error).release();
}
