#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "machine/ega.h"
#include "support/random_seed.h"

namespace morvantis {
namespace {

struct RowsCase {
    std::uint8_t mask, read_map;
    std::size_t offset, width, rows, stride;
};

void select_planes(machine::Ega& ega, std::uint8_t mask) {
    ega.out(machine::port_sequencer_index, machine::sequencer_map_mask);
    ega.out(machine::port_sequencer_data, mask);
}

// Every plane holds bytes of its own, so that a byte written to or read from the wrong plane shows.
void fill_planes(machine::Ega& ega, std::mt19937& random) {
    std::vector<std::uint8_t> bytes(machine::Ega::plane_bytes);
    for (int p = 0; p < 4; ++p) {
        for (auto& b : bytes) b = std::uint8_t(random());
        select_planes(ega, std::uint8_t(1u << p));
        ega.write_block(0, bytes.data(), bytes.size());
    }
}

// The three run operations against the same runs a byte at a time: a write reaches only the planes in
// the map mask, a write over a cleared cell leaves 0 in the others, a read comes from the read map's
// plane, and what lies past a plane's end is dropped (reads give 0), byte by byte.
void expect_rows_match_bytes(const RowsCase& c, std::mt19937& random) {
    std::vector<std::uint8_t> source(c.width * c.rows + 1);
    for (auto& b : source) b = std::uint8_t(random());
    machine::Ega start;
    fill_planes(start, random);
    select_planes(start, c.mask);
    start.out(machine::port_graphics_index, machine::graphics_read_map_select);
    start.out(machine::port_graphics_data, c.read_map);

    machine::Ega rows = start, bytes = start;
    rows.write_rows(c.offset, source.data(), c.width, c.rows, c.stride);
    for (std::size_t r = 0; r < c.rows; ++r)
        for (std::size_t k = 0; k < c.width; ++k)
            bytes.write(c.offset + r * c.stride + k, source[r * c.width + k]);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(rows.plane(p), bytes.plane(p)) << "write_rows, plane " << p;

    machine::Ega over = start, cleared = start;
    over.write_rows_over_cleared(c.offset, source.data(), c.width, c.rows, c.stride);
    select_planes(cleared, 0x0F);
    for (std::size_t r = 0; r < c.rows; ++r)
        for (std::size_t k = 0; k < c.width; ++k) cleared.write(c.offset + r * c.stride + k, 0);
    select_planes(cleared, c.mask);
    for (std::size_t r = 0; r < c.rows; ++r)
        for (std::size_t k = 0; k < c.width; ++k)
            cleared.write(c.offset + r * c.stride + k, source[r * c.width + k]);
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(over.plane(p), cleared.plane(p)) << "over a cleared cell, plane " << p;
    EXPECT_EQ(over.map_mask(), c.mask);

    std::vector<std::uint8_t> read(c.width * c.rows, 0xA5), expected(c.width * c.rows);
    start.read_rows(c.offset, read.data(), c.width, c.rows, c.stride);
    for (std::size_t r = 0; r < c.rows; ++r)
        for (std::size_t k = 0; k < c.width; ++k)
            expected[r * c.width + k] = start.read(c.offset + r * c.stride + k);
    EXPECT_EQ(read, expected) << "read_rows";
}

TEST(EgaRows, AreTheSameAsTheirBytesOneByOne) {
    const RowsCase edges[] = {
        {0x0F, 0, 0, 2, 8, 80},       // a glyph cell at the top left, every plane
        {0x05, 3, 15'358, 2, 8, 80},  // the bottom right cell, two planes
        {0x0A, 1, 15'900, 3, 4, 80},  // rows running off the plane's end
        {0x00, 2, 100, 16, 2, 80},    // no plane enabled
        {0x08, 3, 15'999, 4, 2, 1},   // a row cut after its first byte
        {0x03, 0, 15'998, 2, 1, 80},  // the very last two bytes, inside
        {0x06, 1, 16'000, 2, 3, 80},  // wholly past the end
        {0x09, 2, 500, 3, 4, 0},      // every row over the same bytes
        {0x0C, 0, 700, 4, 5, 2},      // rows that overlap: the later ones win
        {0x0F, 3, 42, 0, 6, 80},      // empty rows
    };
    const std::uint32_t seed = testing::random_seed();
    SCOPED_TRACE(testing::seed_note(seed));
    std::mt19937 random(seed);
    for (const RowsCase& c : edges) {
        SCOPED_TRACE("offset " + std::to_string(c.offset));
        expect_rows_match_bytes(c, random);
    }
    for (int n = 0; n < 300; ++n) {
        RowsCase c{};
        c.mask = std::uint8_t(random() % 16);
        c.read_map = std::uint8_t(random() % 4);
        c.offset = n % 3 == 0 ? 15'700 + random() % 400 : random() % 16'100;
        c.width = random() % 20;
        c.rows = random() % 12;
        c.stride = n % 7 == 0 ? random() % 4 : random() % 120;
        SCOPED_TRACE("random case " + std::to_string(n));
        expect_rows_match_bytes(c, random);
    }
}

}  // namespace
}  // namespace morvantis
