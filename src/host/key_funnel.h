#pragma once
// The one way a front end with a real keyboard hands the game its key bytes: the scripted keys
// first, then the second byte of an extended key whose 0 was read, then what the player typed ahead
// (as the BIOS keyboard buffer holds it), then the game pad's held direction and the mouse's walk,
// each turned into the bytes a keyboard would have typed. The window and the page both deliver
// through one, so the two give the game the same bytes in the same order; what a front end keeps
// for itself is how it waits (for events, a tick, a moment) and what it does with a byte it gives.
//
// Knows no windowing system: keys come as KeyPress (host/key_mapping.h), pads as PadButton and stick
// axes, the mouse as screen pixels, and time as the front end's clocks (KeyClock), so every rule of
// delivery is tested on a clock the test sets.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "host/key_mapping.h"
#include "host/pad_input.h"
#include "host/pointer_walk.h"
#include "host/script_cursor.h"
#include "host/window.h"

namespace morvantis::host {

// The BIOS keyboard buffer holds 15 keystrokes; keys typed into a full buffer are lost.
inline constexpr std::size_t typeahead_keystrokes = 15;

// The two clocks delivery reads: the timer's ticks (a scripted wait counts them) and the front end's
// own milliseconds (the pad's repeat and the mouse's pace).
class KeyClock {
  public:
    virtual ~KeyClock() = default;
    // Read just before a scripted wait is found over or not: a front end that sleeps until the next
    // tick asks here to be woken by it, so a tick between the look and the sleep still wakes it.
    virtual std::uint64_t ticks() = 0;
    virtual std::uint64_t now_ms() = 0;
};

// What the game gets next, or how long the front end waits for something to change.
struct KeyStep {
    enum class Kind : std::uint8_t {
        byte,  // give the game `byte`
        wait,  // wait for an event; with `until_tick`, at most until the next tick, with `until_ms`,
               // at most until then on the front end's clock
    };
    Kind kind = Kind::wait;
    std::uint8_t byte = 0;
    bool until_tick = false;
    std::optional<std::uint64_t> until_ms;
};

class KeyFunnel final {
  public:
    explicit KeyFunnel(KeyScript script) : script_(std::move(script)) {}

    // The next byte for the game, or what to wait for before asking again.
    KeyStep next(KeyClock& clock);
    // The game discards what was typed ahead (DOS 0Ch).
    void flush();

    // A key went down: its bytes are typed ahead, and a key the front end keeps for itself is
    // returned for it to act on. A key ends the mouse's walk.
    FrontEndKey key_down(const KeyPress& press);
    // The key pressed last was the front end's (it closed the help): its text is dropped.
    void drop_text() { translator_.drop_text(); }
    // The text the key pressed last typed in the player's layout.
    void text_input(std::string_view utf8);
    // A pad's button or its left stick's axes (each -32768 to 32767, y down) moved at `now_ms`.
    void pad_button(PadButton button, bool down, std::uint64_t now_ms);
    void pad_stick_axis(bool y_axis, int value, std::uint64_t now_ms);
    // The pad went away.
    void pad_removed();
    // The mouse moved to, or was clicked at, screen pixel (x, y) of the 640 x 200 picture.
    void mouse(int x, int y, bool clicked);

    void set_pointer_view(PointerView view) { view_ = std::move(view); }
    // Keys that type another PC key, unless held with Ctrl or Alt.
    void set_remaps(std::vector<KeyRemap> remaps) { remaps_ = std::move(remaps); }
    const PointerView& pointer_view() const { return view_; }
    ScriptCursor& script() { return script_; }
    // The 0 of an extended key was given and its scan code is still to come.
    bool inside_key() const { return second_byte_.has_value(); }

  private:
    void type(const KeyBytes& key);
    void type_pad_key(const std::optional<KeyBytes>& key);

    ScriptCursor script_;
    std::optional<std::uint64_t> wait_until_;  // the scripted wait now running ends at this tick
    std::optional<std::uint8_t> second_byte_;  // the scan code of an extended key whose 0 was given
    std::deque<KeyBytes> typed_;
    KeyTranslator translator_;
    std::vector<KeyRemap> remaps_;
    PadTranslator pad_;
    int stick_x_ = 0;
    int stick_y_ = 0;
    PointerView view_;
    PointerWalk walk_;
};

}  // namespace morvantis::host
