#pragma once
// The window's own small font for what it writes over the game (notices, its help, the slot list):
// printable ASCII, five dots wide and seven tall, in a cell of six by eight. The game's font is the
// comic's and stays the game's; this one is the window's.
#include <cstdint>

namespace morvantis::host {

inline constexpr int overlay_glyph_columns = 5;
inline constexpr int overlay_glyph_rows = 7;
inline constexpr int overlay_cell_width = 6;
inline constexpr int overlay_cell_height = 8;

// Row `row` (0 at the top) of the glyph for `c`, its leftmost dot in bit 4; a character outside
// printable ASCII is drawn as a question mark.
std::uint8_t overlay_glyph_row(char32_t c, int row);

}  // namespace morvantis::host
