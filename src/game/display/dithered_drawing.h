#pragma once
// Drawing decoded pictures through the chapter's dithering table: onto the screen, or into the SceneBuffer.
#include <array>
#include <cstdint>

#include "game/record/display_state.h"

namespace morvantis {

struct Game;

// The built-in tables, each colour in the high four bits, as they stand before "Palette.dat" is read.
std::array<DitherTable, 2> make_builtin_dither_tables();

// The four plane words (index 3, 2, 1, 0 = planes 3 to 0; bit 15 the leftmost screen pixel) of one
// cell row on a screen row of the given parity (0 even, 1 odd).
std::array<std::uint16_t, 4> convert_cell(const std::uint8_t* cell, int parity, const DitherTable& table);

void load_dither_tables(Game& g);
void select_dither_table(Game& g);
void draw_picture_at(Game& g, std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height);
void render_frame_to_scene(Game& g);
void render_title_to_scene(Game& g);
void draw_bank_picture(Game& g, std::int16_t n, std::int16_t x, std::int16_t y);

}  // namespace morvantis
