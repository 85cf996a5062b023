#pragma once
// The game in a real window: the planes shown in the EGA colours, keys from the keyboard (after any
// scripted keys), the speaker through the audio device, and the timer tick in real time.
// SDL stays behind this header.
#include <memory>
#include <string>

#include "platform/host.h"
#include "platform/key_script.h"

namespace morvantis::platform {

class Machine;

struct WindowOptions {
    int scale = 3;
    bool fullscreen = false;
    int volume_percent = 100;
    bool mute = false;
};

class WindowHost : public Host {
public:
    // Opens the window and the audio device. Returns nullptr, with `error` saying why (for instance no
    // display), when it cannot.
    static std::unique_ptr<WindowHost> open(const WindowOptions& options, KeyScript scripted_keys, std::string& error);

    // Binds the host to the machine it shows and plays, and starts the timer tick.
    virtual void attach(Machine& machine) = 0;
    // Stops the tick and the sound; called when the program has ended.
    virtual void shut_down() = 0;
};

}  // namespace morvantis::platform
