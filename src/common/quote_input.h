#pragma once
// Input quoted in a message: control bytes (NUL, ESC, DEL, ...) and bytes above 0x7E shown as \xNN, so no
// terminal escape reaches the terminal, and text longer than `max_chars` cut there with "...", so a
// huge token gives a short line.
#include <cstddef>
#include <string>
#include <string_view>

namespace morvantis {

inline constexpr std::size_t quoted_input_chars = 60;
// A path is shown whole, as long as a path can be, with only its control bytes escaped.
inline constexpr std::size_t quoted_path_chars = 4096;

std::string quote_input(std::string_view text, std::size_t max_chars = quoted_input_chars);

}  // namespace morvantis
