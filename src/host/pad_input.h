#pragma once
// A game pad as a keyboard: every button gives the bytes of the key it stands for, so the game, a
// recorded session and its replay never know a pad was used.
//
//   d-pad, left stick   the cursor keys and the diagonals (Home, PgUp, End, PgDn), repeating while held
//   A, Start            Enter: pick what is under the pointer, go on
//   B                   Esc: the quit prompt; cancels a slot prompt
//   Y                   "y": confirms the quit
//   X                   F1: the music off and on
//   left shoulder       "s": save
//   right shoulder      "c": restore
//   Back held with      A 0, B 1, X 2, Y 3, d-pad up 4, right 5, down 6, left 7, shoulders 8 and 9:
//                       the slot digits
//
// Knows nothing of SDL: the buttons are numbered as SDL's game controller numbers them.
#include <cstdint>
#include <optional>

#include "host/key_mapping.h"

namespace morvantis::host {

enum class PadButton : std::uint8_t {
    a,
    b,
    x,
    y,
    back,
    guide,
    start,
    left_stick,
    right_stick,
    left_shoulder,
    right_shoulder,
    dpad_up,
    dpad_down,
    dpad_left,
    dpad_right,
};

class PadTranslator final {
  public:
    // A direction is taken once it has held this long, or when it is let go sooner, so that the two
    // buttons of a diagonal pressed or let go a moment apart give the diagonal alone, and a stick
    // sweeping past a direction gives none.
    static constexpr std::uint64_t settle_ms = 40;
    // A held direction first repeats after this, then at this pace, as the keyboard's typematic does.
    static constexpr std::uint64_t repeat_delay_ms = 400;
    static constexpr std::uint64_t repeat_interval_ms = 100;
    // How far the stick must lean to point (of 32767), and how far back it must come to let go.
    static constexpr int stick_press = 16000;
    static constexpr int stick_release = 10000;

    // A button went down or up at `now_ms`: the keystroke it gives, if any. A held direction's
    // keystrokes come from `repeat`.
    std::optional<KeyBytes> button(PadButton which, bool down, std::uint64_t now_ms);
    // The left stick's axes moved (each -32768 to 32767, y down).
    std::optional<KeyBytes> stick(int x, int y, std::uint64_t now_ms);
    // The held direction's keystroke due by `now_ms`, if any: the first once settled, then repeats.
    std::optional<KeyBytes> repeat(std::uint64_t now_ms);
    // When the next keystroke of the held direction falls due; nullopt while none is held.
    std::optional<std::uint64_t> next_repeat_ms() const;
    // The pad went away: nothing is held any more.
    void release_all();

  private:
    struct Direction {
        int vertical = 0;  // -1 up, 1 down
        int horizontal = 0;
        bool operator==(const Direction&) const = default;
    };
    std::optional<KeyBytes> direction_changed(std::uint64_t now_ms);

    bool back_held_ = false;
    Direction dpad_{};
    Direction stick_{};
    Direction held_{};
    Direction peak_{};  // of a press not yet settled: the direction of the most buttons it held
    std::uint64_t next_repeat_ms_ = 0;
    bool first_ = true;   // the next keystroke of the held direction is its first
    bool fresh_ = false;  // the held direction was pressed from none, not left by letting go of a button
};

}  // namespace morvantis::host
