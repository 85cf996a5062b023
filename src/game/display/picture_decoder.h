#pragma once
// Picture files and the picture decoder: two run-length streams (masks and colours), column by column,
// into 4-bit source colours in the DecodeBuffer's strip layout.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "game/display/dithered_rows.h"
#include "game/record/display_state.h"

namespace morvantis {

struct Game;

struct DecodedPicture {
    bool ok = false;           // false: the picture does not fit its streams, the bank or the buffer
    std::uint16_t width = 0;   // grid units, 8 x W
    std::uint16_t height = 0;  // pixel rows, H
};

// The 8 source pixels of one cell row, two to a byte, the left one in the high four bits.
std::array<std::uint8_t, 4> expand_cell_row(std::uint8_t mask, std::uint8_t colour);

// Decodes the picture that starts at `offset` of `bank` into `out`. Reads nothing outside `bank`;
// a picture that does not fit is not decoded (ok is false) and `out` may hold part of it. Any path
// but the scalar one expands long literal stretches with SSSE3 when the processor has it; every path
// gives the same bytes.
DecodedPicture decode_picture(std::span<const std::uint8_t> bank, std::size_t offset, DecodeBuffer& out,
                              DrawPath path = best_draw_path());

// Where picture n (1-128) of a table bank starts in the bank's buffer: 256 + its big-endian table entry.
std::optional<std::size_t> bank_picture_offset(std::span<const std::uint8_t> bank, int n);

void load_picture_bank(Game& g, const char* name_template);

}  // namespace morvantis
