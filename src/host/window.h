#pragma once
// The game in a real window: the planes shown in the EGA colours, keys from the keyboard (after any
// scripted keys), the speaker through the audio device, and the timer tick in real time.
// A program gets its window by what it links: host/sdl/ opens one with SDL2, host/no_window/ is the
// build without a window and says so. SDL stays behind this header.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "host/key_script.h"
#include "host/script_cursor.h"
#include "machine/host.h"

namespace morvantis::machine {
class Machine;
}  // namespace morvantis::machine

namespace morvantis::host {

// How the 640 x 200 planes are shaped on the display.
enum class WindowAspect : std::uint8_t {
    four_three,  // the original display's shape: each pixel 2.4 times as tall as it is wide
    square,      // rows doubled, 640 x 400
};

struct WindowOptions {
    int scale = 3;  // the starting window is scale x 320 pixels across (the game's 320-unit grid)
    bool fullscreen = false;
    int volume_percent = 100;  // 0-100
    bool mute = false;
    WindowAspect aspect = WindowAspect::four_three;  // --aspect 4:3 | square
    bool integer_scaling = false;                    // whole-number scale factors on both axes
    std::string record_path;                         // the session as a key script; empty: not recorded
    std::string reload_directory;                    // --reload: the data directory watched; empty: none
};

// What became of a request to read the chapter's files again (F5, or a change in the watched
// directory), as the program answers it.
struct ReloadAnswer {
    enum class Outcome : std::uint8_t {
        later,     // the game waits where a reload cannot happen (the title, a prompt): ask again later
        ignored,   // none of the changed files is the chapter's
        reloaded,  // the page shows what the files now hold
        refused,   // a file is broken; the game keeps the ones it had
    };
    Outcome outcome = Outcome::ignored;
    std::string problem;  // for refused
};
// `changed`: the names of the directory entries that changed; empty for F5, which reloads regardless.
using ReloadHandler = std::function<ReloadAnswer(const std::set<std::string>& changed)>;

class WindowHost : public machine::Host {
  public:
    // Opens the window and the audio device. Returns nullptr, with `error` saying why (for instance no
    // display), when it cannot.
    static std::unique_ptr<WindowHost> open(const WindowOptions& options, KeyScript scripted_keys,
                                            std::string& error);

    // Binds the host to the machine it shows and plays, and starts the timer tick.
    virtual void attach(machine::Machine& machine) = 0;
    // Stops the tick and the sound; called when the program has ended.
    virtual void shut_down() = 0;
    // Where the scripted keys stand (the keys typed after them are the player's).
    virtual ScriptCursor& script() = 0;
    // Called while the game waits for a key, with the tick held, whenever a reload is asked for.
    virtual void set_reload_handler(ReloadHandler handler) = 0;
};

}  // namespace morvantis::host
