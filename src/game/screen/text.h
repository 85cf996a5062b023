#pragma once
// Text on the graphics screen: the 8 x 8 font doubled across, the text cursor, colours and messages.
#include <array>
#include <cstdint>

namespace morvantis {

struct Game;

// The text area the story's messages are printed in, in text cells: what clear_text_area clears.
inline constexpr std::uint16_t text_area_first_row = 18, text_area_last_row = 23;
inline constexpr std::uint16_t text_area_first_column = 10, text_area_last_column = 38;

inline constexpr std::array<std::uint16_t, 16> colour_table = {0, 15, 2,  15, 12, 5,  6,  7,
                                                               8, 15, 10, 11, 12, 13, 14, 15};

void set_cursor(Game& g, std::uint16_t row, std::uint16_t column);
void new_line(Game& g);
void set_colour(Game& g, std::uint16_t index);
void put_glyph(Game& g, std::uint8_t glyph_code);
void print_text(Game& g, std::uint16_t message_start);  // a position in the MessageBank's buffer
void print_plain(Game& g, const char* text);
void print_message(Game& g, std::uint16_t n);
void clear_text_area(Game& g);

}  // namespace morvantis
