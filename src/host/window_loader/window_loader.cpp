// The window of the program as built by default: SDL2 and its 50-odd libraries are loaded only when a
// window is opened, from the window module beside the program (or in ../lib/morvantis/ of an
// installed tree), so that a headless run starts as fast as a build without a window.
#include <dlfcn.h>

#include <array>
#include <filesystem>
#include <system_error>

#include "host/window_module.h"

namespace morvantis::host {

namespace {

std::array<std::filesystem::path, 2> module_places() {
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path folder = ec ? std::filesystem::path(".") : program.parent_path();
    return {folder / window_module_file, folder / ".." / "lib" / "morvantis" / window_module_file};
}

}  // namespace

std::unique_ptr<WindowHost> WindowHost::open(const WindowOptions& options, KeyScript scripted_keys,
                                             std::string& error) {
    std::string failures;
    for (const std::filesystem::path& place : module_places()) {
        if (!std::filesystem::exists(place)) continue;
        // Never closed: the host it makes runs the module's code until the program exits.
        void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            failures += std::string(": ") + dlerror();
            continue;
        }
        const auto open_window = reinterpret_cast<MorvantisWindowOpen>(dlsym(module, window_module_entry));
        if (open_window == nullptr) {
            failures += ": " + place.string() + " has no " + window_module_entry;
            continue;
        }
        return std::unique_ptr<WindowHost>(open_window(&options, &scripted_keys, &error));
    }
    error = std::string("the window module ") + window_module_file +
            (failures.empty() ? " is not beside the program" : " cannot be loaded" + failures);
    return nullptr;
}

}  // namespace morvantis::host
