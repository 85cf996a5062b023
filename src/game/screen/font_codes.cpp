/*
 * Translates between characters and the font's message bytes, with one list of high codes serving
 * both directions. Codes from space to z stand for themselves, less the blank ones; for the rest
 * the list is searched from its start, and nullopt means no match.
 */
#include "game/screen/font_codes.h"

#include <array>
#include <utility>

namespace morvantis {

namespace {

constexpr std::uint8_t message_end = 127;

// The font's own codes above 127, each the first code of its letter.
constexpr std::array<std::pair<std::uint8_t, char32_t>, 35> high_letters = {{
    {128, U'Ä'}, {129, U'ç'}, {130, U'ü'}, {131, U'ß'}, {132, U'è'}, {133, U'ê'}, {134, U'î'},
    {135, U'û'}, {136, U'ù'}, {137, U'ë'}, {138, U'ö'}, {140, U'ï'}, {141, U'ä'}, {142, U'â'},
    {149, U'ì'}, {152, U'æ'}, {154, U'ò'}, {156, U'Ÿ'}, {159, U'¢'}, {160, U'£'}, {164, U'á'},
    {165, U'í'}, {166, U'ó'}, {167, U'ú'}, {168, U'ñ'}, {172, U'¿'}, {178, U'«'}, {179, U'»'},
    {181, U'ã'}, {183, U'ĩ'}, {185, U'õ'}, {187, U'ũ'}, {194, U'¶'}, {195, U'§'}, {228, U'α'},
}};

// ASCII characters the font draws blank.
constexpr bool blank_ascii(char32_t c) {
    return c == '^' || c == '_' || c == '`' || (c >= '{' && c <= '~');
}

}  // namespace

// Blank codes still count; 127 lies inside the range but closes a message, so it is refused.
bool is_glyph_byte(std::uint8_t b) {
    return b >= first_glyph_byte && b <= last_glyph_byte && b != message_end;
}

std::optional<std::uint8_t> font_byte_for(char32_t c) {
    if (c >= ' ' && c <= 'z' && !blank_ascii(c)) return std::uint8_t(c);
    // A blank ASCII character such as '^' also reaches this search, finds no entry and ends as
    // nullopt.
    for (const auto& [code, letter] : high_letters)
        if (letter == c) return code;
    return std::nullopt;
}

std::optional<char32_t> character_for_font_byte(std::uint8_t b) {
    if (b >= ' ' && b <= 'z') {
        if (blank_ascii(b)) return std::nullopt;
        return char32_t(b);
    }
    for (const auto& [code, letter] : high_letters)
        if (code == b) return letter;
    return std::nullopt;
}

}  // namespace morvantis
