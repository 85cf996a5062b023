/*
 * Makes repeatable test pictures, tables and screen contents from small arithmetic formulas, and
 * predicts single pixels from the definitions of the packed formats. Nothing here keeps state
 * between calls, so equal arguments give equal results and a test can recompute an expected value
 * instead of storing it.
 */
#include "support/display_helpers.h"

namespace morvantis::testing {

kit::SourcePicture two_colour_picture(int columns, int rows, std::uint32_t seed) {
    kit::SourcePicture picture = kit::make_source_picture(columns, rows);
    std::uint32_t state = seed * 2654435761u + 7;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 16;
    };
    for (int y = 0; y < rows; ++y)
        for (int column = 0; column < columns; ++column) {
            const std::uint8_t a = std::uint8_t(next() & 15);
            // Adds 1 to 15 modulo 16, so b never equals a: a = 15 with a remainder of 0 gives b =
            // 0.
            const std::uint8_t b = std::uint8_t((a + 1 + next() % 15) & 15);
            const std::uint32_t mask = next() & 0xFF;
            for (int i = 0; i < 8; ++i) picture.at(8 * column + i, y) = (mask >> (7 - i)) & 1 ? b : a;
        }
    return picture;
}

std::uint8_t dithered_colour(const DitherTable& table, std::uint8_t source_colour, int x, int y) {
    const bool left_pixel = x % 2 == 0;
    // Pixels (0, 0) and (1, 1) take the pair's first entry, (1, 0) and (0, 1) its second.
    const bool first = (y % 2 == 0) == left_pixel;
    return std::uint8_t(table[source_colour][first ? 0 : 1] >> 4);
}

std::uint8_t decoded_pixel(const DecodeBuffer& buffer, std::size_t strip_bytes, int s, int j, int i) {
    const std::uint8_t b = buffer[std::size_t(s) * strip_bytes + std::size_t(j) * 4 + std::size_t(i / 2)];
    return i % 2 == 0 ? std::uint8_t(b >> 4) : std::uint8_t(b & 15);
}

DitherTable distinct_pair_table(int shift) {
    DitherTable table{};
    for (int s = 0; s < 16; ++s) {
        const int first = (s + shift) & 15;
        const int second = (first * 7 + 5) & 15;  // 6 x first + 5 is odd, so never 0 mod 16: second != first
        table[std::size_t(s)][0] = std::uint8_t(first << 4);
        table[std::size_t(s)][1] = std::uint8_t(second << 4);
    }
    return table;
}

std::uint8_t scribble_byte(int plane, std::size_t offset) {
    // Multiplying by 37 alone would repeat after 256 offsets; the offset / 251 term shifts the
    // pattern. Offset 0 gives 11 in plane 0 and 100 in plane 1.
    return std::uint8_t(offset * 37 + offset / 251 + std::size_t(plane) * 89 + 11);
}

void scribble_screen(machine::Ega& ega) {
    std::array<std::uint8_t, machine::Ega::plane_bytes> bytes{};
    for (int p = 0; p < machine::Ega::plane_count; ++p) {
        for (std::size_t o = 0; o < bytes.size(); ++o) bytes[o] = scribble_byte(p, o);
        // The index write must come first, as it selects the register that the data write sets.
        // The mask is left on the last plane.
        ega.out(machine::port_sequencer_index, machine::sequencer_map_mask);
        ega.out(machine::port_sequencer_data, std::uint8_t(1u << p));
        ega.write_block(0, bytes.data(), bytes.size());
    }
}

}  // namespace morvantis::testing
