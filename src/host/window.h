#pragma once
// The game in a real window: the planes shown in the EGA colours, keys from the keyboard (after any
// scripted keys), the speaker through the audio device, and the timer tick in real time.
// A program gets its window by what it links: host/sdl/ opens one with SDL2, host/no_window/ is the
// build without a window and says so. SDL stays behind this header.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/key_mapping.h"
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

// A key of the player's keyboard that types another PC key (a `key` line of the settings file).
struct KeyRemap {
    KeyPosition from = KeyPosition::unknown;
    KeyBytes to{};
    bool operator==(const KeyRemap&) const = default;
};

// The player's choices, as the command line, the settings file and the page give them
// (host/player_options.h), and what the program adds.
struct WindowOptions {
    int scale = 3;  // the starting window is scale x 320 pixels across (the game's 320-unit grid)
    bool fullscreen = false;
    int volume_percent = 100;  // 0-100
    bool mute = false;
    WindowAspect aspect = WindowAspect::four_three;  // --aspect 4:3 | square
    bool integer_scaling = false;                    // whole-number scale factors on both axes
    std::string record_path;                         // --record: recorded by the program, at the key funnel
    bool reload = false;                             // --reload: the program watches its data directory,
    std::string reload_directory;                    // this one; empty: none
    bool mouse = true;                               // the mouse walks the pointer (--no-mouse: off)
    bool hints = false;                              // outline the hotspot under the pointer (H toggles)
    bool pause_on_focus_loss = false;                // the tick and the tune stop in the background
    bool speak = false;                              // --speak: the printed texts read aloud
    std::vector<KeyRemap> keys;                      // read from the settings file
    std::string settings_file;  // where the player's choices are kept (host/window_settings.h); empty: not
};

// A cell of the game's pointer grid.
struct PointerCell {
    int row = 0;
    int column = 0;
    bool operator==(const PointerCell&) const = default;
};

// A rectangle of 640 x 200 screen pixels, edges inclusive.
struct ScreenBox {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    bool operator==(const ScreenBox&) const = default;
};

// What the window may read of the game's pointer, to walk it with cursor-key bytes toward the mouse
// and to outline what lies under it. The program that runs the game provides it: the pointer's cell
// and the hotspots are the game's, and the planes cannot tell them (the ring is hidden while the game
// draws, and the hotspots are not drawn at all). Each is read only while the game waits for a key.
struct PointerView {
    std::function<std::optional<PointerCell>()> cell;       // nullopt while the pointer is not shown
    std::function<PointerCell(int x, int y)> cell_at;       // the cell nearest a screen pixel
    std::function<std::optional<ScreenBox>()> hotspot_box;  // the hotspot under the pointer, if any
    std::function<bool()> music_on;                         // the game's tune is switched on
};

// What the window may read of the game's saved games, to show the ten slots while the game asks for
// one. The program that runs the game provides it: only the game knows when its slot prompt is up and
// what a slot file holds. Each is read only while the game waits for a key.
struct SlotView {
    std::function<bool()> asking;                     // the slot prompt is printed and not yet answered
    std::function<std::string(int digit)> file_name;  // slot `digit`'s file, as the game names it
    // The chapter a slot file's bytes hold; nullopt for bytes the game would refuse to restore.
    std::function<std::optional<int>(std::string_view bytes)> chapter;
    // The comic's own name for a chapter, from the bytes of its titles' file (`titles_file_name`):
    // the first line of the title its opening shows; empty where there is none.
    std::string titles_file_name;
    std::function<std::string(std::string_view titles, int chapter)> chapter_title;
};

// A text the game printed, as the program reads it for the window to speak (--speak). The window
// cannot read the game's messages itself; it only hears what the program tells it.
struct SpokenText {
    std::string text;       // UTF-8, without the game's control codes
    bool new_page = false;  // the text area was blanked before it: what is still being spoken stops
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
    // Lets the mouse and the hints follow the game's pointer; without a view they do nothing.
    virtual void set_pointer_view(PointerView view) = 0;
    // Lets the window show the slots while the game asks for one; without a view it shows none.
    virtual void set_slot_view(SlotView view) = 0;
    // Speaks `text` after what is being spoken, or at once for a new page; nothing without --speak.
    virtual void speak(SpokenText text) = 0;
    // Stops the tick and the sound; called when the program has ended.
    virtual void shut_down() = 0;
    // Where the scripted keys stand (the keys typed after them are the player's).
    virtual ScriptCursor& script() = 0;
    // The timer's ticks as the game counts them: after a byte is given, the tick of that byte (the
    // window holds the ticks back while the game works on it). What a recording of the window reads.
    virtual std::uint64_t ticks_counted() = 0;
    // Called while the game waits for a key, with the tick held, whenever a reload is asked for.
    virtual void set_reload_handler(ReloadHandler handler) = 0;
};

}  // namespace morvantis::host
