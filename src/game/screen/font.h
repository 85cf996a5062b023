#pragma once
// The built-in 8 x 8 font: 198 glyphs for the byte values 32-229 (glyph code = byte - 32), each eight
// rows from the top, bit 7 the leftmost pixel. Codes without a glyph are blank.
#include <array>
#include <cstdint>

namespace morvantis {

inline constexpr int font_glyph_count = 198;
using Glyph = std::array<std::uint8_t, 8>;

const std::array<Glyph, font_glyph_count>& font_glyphs();

// A glyph as its screen cell takes it, every pixel doubled across: 8 rows of 2 bytes, the left byte of
// a row first (font bit 7 fills pixels 0 and 1 of the 16, and so on).
using GlyphCell = std::array<std::uint8_t, 16>;
const std::array<GlyphCell, font_glyph_count>& font_cells();

}  // namespace morvantis
