#pragma once
// The built-in 8 x 8 font: 198 glyphs for the byte values 32-229 (glyph code = byte - 32), each eight
// rows from the top, bit 7 the leftmost pixel. Codes without a glyph are blank.
#include <array>
#include <cstdint>

namespace morvantis {

inline constexpr int font_glyph_count = 198;
using Glyph = std::array<std::uint8_t, 8>;

const std::array<Glyph, font_glyph_count>& font_glyphs();

}  // namespace morvantis
