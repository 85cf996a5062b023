#include "game/screen/text.h"

#include <array>

#include "game/record/game.h"
#include "game/screen/font.h"
#include "game/screen/pointer.h"
#include "game/screen/screen.h"

namespace morvantis {

namespace {

constexpr std::uint16_t last_text_row = 24;
constexpr std::uint16_t last_text_column = 39;
constexpr std::uint16_t text_columns = 40;
constexpr std::size_t bytes_per_row = 80;

constexpr std::uint8_t code_newline = 13;
constexpr std::uint8_t code_colour = 27;
constexpr std::uint8_t code_move = 31;
constexpr std::uint16_t chapter_titles = 5;

constexpr std::size_t text_area_first_scanline = 8 * text_area_first_row;
constexpr std::size_t text_area_end_scanline = 8 * (text_area_last_row + 1);
constexpr std::size_t text_area_first_byte = 2 * text_area_first_column;
constexpr std::size_t text_area_bytes = 2 * (text_area_last_column + 1) - text_area_first_byte;
static_assert(text_area_first_scanline == 144 && text_area_end_scanline == 192 &&
              text_area_first_byte == 20 && text_area_bytes == 58);

constexpr GlyphCell blank_cell{};

void select_write_planes(Game& g, std::uint16_t mask) {
    write_register_pair(g, machine::port_sequencer_index,
                        std::uint16_t(((mask & 0xFF) << 8) | machine::sequencer_map_mask));
}

// The colour argument of code 27: "8" to "G" and 112 to 127 select indexes 0 to 15; any other byte
// names no colour.
bool colour_index_for(std::uint8_t b, std::uint16_t& index) {
    if (b >= 56 && b <= 71)
        index = std::uint16_t(b - 56);
    else if (b >= 112 && b <= 127)
        index = std::uint16_t(b - 112);
    else
        return false;
    return true;
}

}  // namespace

void set_cursor(Game& g, std::uint16_t row, std::uint16_t column) {
    g.text.row = row;
    g.text.column = column;
}

void new_line(Game& g) {
    // Text never scrolls: a newline below the last row writes over the last row again.
    if (g.text.text_line < last_text_row)
        ++g.text.text_line;
    else
        g.text.text_line = last_text_row;
    set_cursor(g, g.text.text_line, g.text.text_margin);
}

void set_colour(Game& g, std::uint16_t index) {
    if (index < colour_table.size()) g.text.text_colour = colour_table[index];
}

void put_glyph(Game& g, std::uint8_t glyph_code) {
    const GlyphCell& pixels = glyph_code < font_glyph_count ? font_cells()[glyph_code] : blank_cell;
    const std::size_t cell = std::size_t(8 * g.text.row) * bytes_per_row + std::size_t(2 * g.text.column);

    if (g.pointer.visible == 1) pointer_erase(g);
    // The cell's background becomes colour 0 in all planes, then the glyph's pixels go into the text
    // colour's planes; with the adapter's plain write mode that leaves them in the text colour. The
    // adapter does both passes in one, the map mask left at the text colour's planes.
    select_write_planes(g, g.text.text_colour);
    g.machine.ega.write_rows_over_cleared(cell, pixels.data(), 2, 8, bytes_per_row);
    if (g.pointer.visible == 1) pointer_place(g);

    if (++g.text.column >= text_columns) {
        g.text.column = 0;
        if (++g.text.row > last_text_row) g.text.row = last_text_row;
    }
}

void print_text(Game& g, std::uint16_t message_start) {
    const bool hides_pointer = g.story.chapter != chapter_titles;
    if (hides_pointer) pointer_hide(g);

    // A text that runs to the end of the bank without its terminator ends there, and so does a control
    // code whose arguments would lie past it.
    const auto& buffer = g.messages.buffer;
    std::size_t i = message_start;
    while (i < buffer.size()) {
        const std::uint8_t b = buffer[i++];
        if (b == message_terminator) break;
        if (b == code_newline) {
            new_line(g);
        } else if (b == code_colour) {
            if (i >= buffer.size()) break;
            std::uint16_t index = 0;
            if (colour_index_for(buffer[i++], index)) set_colour(g, index);
        } else if (b == code_move) {
            if (buffer.size() - i < 2) break;
            // Row y - 64 and column x - 65, modulo 256 as the bytes give them, held to the screen's grid.
            const std::uint8_t row = std::uint8_t(buffer[i] - 64);
            const std::uint8_t column = std::uint8_t(buffer[i + 1] - 65);
            i += 2;
            g.text.text_line = row < last_text_row ? row : last_text_row;
            g.text.text_margin = column < last_text_column ? column : last_text_column;
            set_cursor(g, g.text.text_line, g.text.text_margin);
        } else {
            put_glyph(g, std::uint8_t(b - 32));
        }
    }

    if (hides_pointer) pointer_show(g);
}

void print_plain(Game& g, const char* text) {
    witness_prompt(g, text);
    for (; *text != '\0'; ++text) put_glyph(g, std::uint8_t(std::uint8_t(*text) - 32));
}

void print_message(Game& g, std::uint16_t n) {
    // Only messages closed by a terminator of the last load exist; any other number prints nothing.
    if (n == 0 || n > g.messages.messages_loaded) return;
    witness(g, Shown::message, n);
    set_colour(g, 15);
    print_text(g, g.messages.message_table[std::size_t(n - 1)]);
}

void clear_text_area(Game& g) {
    static constexpr std::array<std::uint8_t, text_area_bytes> black{};
    witness_text_cleared(g);
    if (g.pointer.visible == 1) pointer_erase(g);
    select_write_planes(g, 0x0F);
    for (std::size_t r = text_area_first_scanline; r < text_area_end_scanline; ++r)
        g.machine.ega.write_block(r * bytes_per_row + text_area_first_byte, black.data(), black.size());
    if (g.pointer.visible == 1) pointer_place(g);
}

}  // namespace morvantis
