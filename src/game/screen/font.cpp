/*
 * Packs a font drawn as text into bitmaps while compiling, so no glyph is built at run time. The
 * included drawings and copy entries are first checked by a static_assert, then packed into one
 * byte per row, and those rows are widened into screen cells. The two accessors return references
 * to the finished constant tables.
 */
#include "game/screen/font.h"

#include <string_view>

namespace morvantis {

namespace {

constexpr int first_glyph_byte = 32;
constexpr std::size_t art_length = 64;  // 8 rows of 8 pixels

struct GlyphArt {
    int byte_value;
    std::string_view rows;
};
struct GlyphCopy {
    int byte_value;
    int same_as;
};

#include "game/screen/font_glyphs.inc"

constexpr bool drawing_is_well_formed(const GlyphArt& art) {
    // Keeps the index byte_value - 32 within 0-197 when make_font stores the glyph.
    if (art.byte_value < first_glyph_byte || art.byte_value >= first_glyph_byte + font_glyph_count)
        return false;
    if (art.rows.size() != art_length) return false;
    for (const char c : art.rows)
        if (c != '#' && c != '.') return false;
    return true;
}

constexpr bool font_is_well_formed() {
    for (const GlyphArt& art : glyph_art)
        if (!drawing_is_well_formed(art)) return false;
    for (const GlyphCopy& copy : glyph_copies)
        if (copy.byte_value < first_glyph_byte || copy.byte_value >= first_glyph_byte + font_glyph_count ||
            copy.same_as < first_glyph_byte || copy.same_as >= first_glyph_byte + font_glyph_count)
            return false;
    return true;
}
static_assert(font_is_well_formed(), "every glyph is 8 rows of 8 '#' or '.', for a byte value of the font");

constexpr std::array<Glyph, font_glyph_count> make_font() {
    // Zeroed first, so a code with neither a drawing nor a copy stays blank.
    std::array<Glyph, font_glyph_count> glyphs{};
    for (const GlyphArt& art : glyph_art) {
        Glyph& glyph = glyphs[std::size_t(art.byte_value - first_glyph_byte)];
        for (std::size_t row = 0; row < 8; ++row) {
            std::uint8_t bits = 0;
            // Column 0 is the top bit: a row "#......#" packs to 0x80 | 0x01 = 0x81.
            for (std::size_t column = 0; column < 8; ++column)
                if (art.rows[row * 8 + column] == '#') bits = std::uint8_t(bits | (0x80 >> column));
            glyph[row] = bits;
        }
    }
    // Runs after every drawing is packed. Entries apply in list order, so a copy of another copy
    // must come after it, or it takes the glyph as it stood before.
    for (const GlyphCopy& copy : glyph_copies)
        glyphs[std::size_t(copy.byte_value - first_glyph_byte)] =
            glyphs[std::size_t(copy.same_as - first_glyph_byte)];
    return glyphs;
}

constexpr std::array<Glyph, font_glyph_count> font = make_font();

constexpr std::array<GlyphCell, font_glyph_count> make_cells() {
    std::array<GlyphCell, font_glyph_count> cells{};
    for (std::size_t g = 0; g < font.size(); ++g)
        for (std::size_t row = 0; row < 8; ++row) {
            unsigned doubled = 0;
            // Font bit n fills bits 2n and 2n + 1: 0x81 becomes 0xC003, stored as 0xC0 then 0x03.
            for (int bit = 0; bit < 8; ++bit)
                if (font[g][row] & (1u << bit)) doubled |= 3u << (2 * bit);
            cells[g][2 * row] = std::uint8_t(doubled >> 8);
            cells[g][2 * row + 1] = std::uint8_t(doubled & 0xFF);
        }
    return cells;
}

constexpr std::array<GlyphCell, font_glyph_count> cells = make_cells();

}  // namespace

const std::array<Glyph, font_glyph_count>& font_glyphs() {
    return font;
}

const std::array<GlyphCell, font_glyph_count>& font_cells() {
    return cells;
}

}  // namespace morvantis
