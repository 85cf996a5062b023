// The window of a build without SDL2: there is none, and opening one says so.
#include "host/window.h"

namespace morvantis::host {

std::unique_ptr<WindowHost> WindowHost::open(const WindowOptions&, KeyScript, std::string& error) {
    error = "this build has no window";
    return nullptr;
}

}  // namespace morvantis::host
