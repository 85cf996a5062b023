#pragma once
// Keys as a PC keyboard and its BIOS deliver them to DOS's character input (INT 16h function 00h, the
// keyboard service every DOS program of the time reads through): a key with a character gives that
// character's byte; an extended key gives 0, then its scan code. Keys that only the enhanced
// keyboard's own service reports (F11, Ctrl+Up, Alt+cursor keys, ...) give nothing, as they gave
// nothing to the game.
//
// A key press comes in two parts, as the windowing system gives it: the key itself, then (for keys
// that type something) the text it typed in the user's layout. Characters are taken from the text,
// so every layout types its own letters; everything else is decided from the key.
//
// Shared by every front end that reads a real keyboard, so the window and the browser type the same
// bytes. Knows nothing of either: positions are the USB HID usage numbers, which SDL's scancodes are and
// the browser's key codes name.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "host/pc_keyboard.h"

namespace morvantis::host {

// A key's place on the keyboard (USB HID usage page 7).
// clang-format off
enum class KeyPosition : std::uint16_t {
    unknown = 0,
    a = 4, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v, w, x, y, z,
    digit_1 = 30, digit_2, digit_3, digit_4, digit_5, digit_6, digit_7, digit_8, digit_9, digit_0,
    enter = 40, escape, backspace, tab, space, minus, equals, left_bracket, right_bracket, backslash,
    f1 = 58, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
    insert = 73, home, page_up, delete_key, end, page_down, right, left, down, up,
    keypad_divide = 84, keypad_multiply, keypad_minus, keypad_plus, keypad_enter,
    keypad_1 = 89, keypad_2, keypad_3, keypad_4, keypad_5, keypad_6, keypad_7, keypad_8, keypad_9, keypad_0,
    keypad_period = 99,
};
// clang-format on

struct KeyModifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;     // the left Alt key
    bool alt_gr = false;  // the right Alt key: a layout's third level (it types characters)
    bool num_lock = false;
};

struct KeyPress {
    KeyPosition position = KeyPosition::unknown;
    // The character the layout puts on the key, unshifted ('a'-'z' for a letter key), or 0.
    char32_t layout_character = 0;
    KeyModifiers modifiers{};
    bool repeat = false;  // held down: the keyboard's typematic repeat
};

// Keys the front end keeps for itself; the game never sees them.
enum class FrontEndKey : std::uint8_t {
    none,
    toggle_fullscreen,
    screenshot,
    toggle_mute,
    reload,
    toggle_hints,
    help,  // F10: the window's help over the game
};

struct KeyDownResult {
    KeyBytes key{};
    FrontEndKey front_end = FrontEndKey::none;
};

class KeyTranslator final {
  public:
    KeyDownResult key_down(const KeyPress& press);
    // The text typed by the key pressed last, UTF-8: one keystroke per character. Text that belongs to
    // a key already turned into bytes (Alt+D, Enter, the keypad) is dropped.
    std::vector<KeyBytes> text_input(std::string_view utf8);
    // The key pressed last typed what the front end gave for it: its text is dropped.
    void drop_text() { text_expected_ = false; }

  private:
    bool text_expected_ = false;
};

}  // namespace morvantis::host
