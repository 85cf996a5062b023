#pragma once
// The browser's names for the keys' places (KeyboardEvent.code, the W3C UI Events code values) as the
// key mapping's positions, so the page types the same bytes as the window does; which keys the page
// keeps from the browser; and the Gamepad API's buttons as the pad mapping's.
#include <optional>
#include <string_view>

#include "host/key_mapping.h"
#include "host/pad_input.h"

namespace morvantis::host {

// KeyPosition::unknown for a place the mapping has no use for (a modifier, a media key, "").
KeyPosition key_position_from_code(std::string_view code);

// The one character of a KeyboardEvent.key ("a", "é", "1"), or 0 when the key names no character
// ("Enter", "Dead", "Shift") or is not valid UTF-8.
char32_t character_of_key_name(std::string_view key);

// Whether the page keeps a key pressed from the browser and hands it to the game. It leaves the browser
// what the game cannot read (F11, Ctrl+0: no byte reaches DOS), what the page does nothing with (F5,
// the window's reload), Tab, which moves the focus out of the page, and the Ctrl chords of a letter,
// a digit, minus or equals (Ctrl+R, Ctrl+L, the zoom), whose control bytes the game takes at most
// for any key, where any other key does as well. Ctrl+M stays the page's: it mutes the tune.
bool page_keeps_key(const KeyPress& press);

// The Gamepad API's standard mapping numbers a pad's buttons 0 A, 1 B, 2 X, 3 Y, 4 and 5 the
// shoulders, 6 and 7 the triggers, 8 Back, 9 Start, 10 and 11 the sticks, 12-15 the d-pad up, down,
// left and right, 16 the guide button; nullopt for a number the pad mapping has no use for.
std::optional<PadButton> pad_button_from_standard(int index);

}  // namespace morvantis::host
