#pragma once
// The characters of the built-in font: which byte of a message shows which character. Bytes 32-93 and
// 97-122 are ASCII; above 127 the font has a layout of its own with accented letters and a few signs.
// Where the font holds one letter under several codes, the lowest code is the letter's own; the others
// (and the blank codes) are written by number in the message sources.
#include <cstdint>
#include <optional>

namespace morvantis {

inline constexpr std::uint8_t first_glyph_byte = 32;
inline constexpr std::uint8_t last_glyph_byte = 229;

// The byte that shows `c`, or nullopt when the font has no glyph for it.
std::optional<std::uint8_t> font_byte_for(char32_t c);

// The character that byte `b` shows, when `b` is that character's own code; nullopt for blank codes,
// second copies of a letter and bytes outside the font.
std::optional<char32_t> character_for_font_byte(std::uint8_t b);

bool is_glyph_byte(std::uint8_t b);

}  // namespace morvantis
