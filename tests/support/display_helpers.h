#pragma once
// Fixtures and reference models for the display tests: pictures with busy colours, a per-pixel model of
// the dithering, and a screen filled with a different byte everywhere so that stray writes show.
#include <array>
#include <cstdint>

#include "game/record/display_state.h"
#include "kit/picture_encoder.h"
#include "machine/ega.h"

namespace morvantis::testing {

// Every cell row holds two different colours in a scattered mask, chosen from `seed`.
kit::SourcePicture two_colour_picture(int columns, int rows, std::uint32_t seed);

// The screen colour that dithering gives screen pixel (x, y) when it shows `source_colour`: the pair's
// first colour on the left pixel of an even row, the second on its right, the other way on odd rows.
std::uint8_t dithered_colour(const DitherTable& table, std::uint8_t source_colour, int x, int y);

// Source pixel i (0-7) of row j of strip s in the DecodeBuffer, for strips of `strip_bytes`.
std::uint8_t decoded_pixel(const DecodeBuffer& buffer, std::size_t strip_bytes, int s, int j, int i);

// A table whose 16 pairs are all different and never hold one colour twice, unlike the built-in ones,
// so that a swapped pair, plane or pixel changes the picture.
DitherTable distinct_pair_table(int shift);

// Fills every plane with bytes that differ from plane to plane and from offset to offset.
void scribble_screen(machine::Ega& ega);
std::uint8_t scribble_byte(int plane, std::size_t offset);

// Fills a buffer with pseudo-random bytes.
template <std::size_t N>
void fill_random(std::array<std::uint8_t, N>& bytes, std::uint32_t seed) {
    std::uint32_t state = seed * 2654435761u + 1;
    for (auto& b : bytes) {
        state = state * 1664525u + 1013904223u;
        b = std::uint8_t(state >> 24);
    }
}

}  // namespace morvantis::testing
