#pragma once
// The browser's names for the keys' places (KeyboardEvent.code, the W3C UI Events code values) as the
// key mapping's positions, so the page types the same bytes as the window does.
#include <string_view>

#include "host/key_mapping.h"

namespace morvantis::host {

// KeyPosition::unknown for a place the mapping has no use for (a modifier, a media key, "").
KeyPosition key_position_from_code(std::string_view code);

// The one character of a KeyboardEvent.key ("a", "é", "1"), or 0 when the key names no character
// ("Enter", "Dead", "Shift") or is not valid UTF-8.
char32_t character_of_key_name(std::string_view key);

}  // namespace morvantis::host
