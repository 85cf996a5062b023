#include <gtest/gtest.h>

#include <array>
#include <numeric>

#include "machine/ega.h"

namespace morvantis {
namespace {

// A run of rows is the same as its bytes written one by one: only the planes in the map mask change,
// and what lies past a plane's end is dropped, row by row.
TEST(EgaWriteRows, IsTheSameAsWritingEachByte) {
    struct Case {
        std::uint8_t mask;
        std::size_t offset, width, rows, stride;
    };
    const Case cases[] = {
        {0x0F, 0, 2, 8, 80},       // a glyph cell at the top left, every plane
        {0x05, 15'358, 2, 8, 80},  // the bottom right cell, two planes
        {0x0A, 15'900, 3, 4, 80},  // rows running off the plane's end
        {0x00, 100, 16, 2, 80},    // no plane enabled
        {0x08, 15'999, 4, 2, 1},   // a row cut after its first byte
    };
    std::array<std::uint8_t, 64> source{};
    std::iota(source.begin(), source.end(), std::uint8_t(1));
    for (const Case& c : cases) {
        machine::Ega rows, bytes;
        for (machine::Ega* ega : {&rows, &bytes}) {
            ega->out(machine::port_sequencer_index, machine::sequencer_map_mask);
            ega->out(machine::port_sequencer_data, c.mask);
        }
        rows.write_rows(c.offset, source.data(), c.width, c.rows, c.stride);
        for (std::size_t r = 0; r < c.rows; ++r)
            for (std::size_t k = 0; k < c.width; ++k)
                bytes.write(c.offset + r * c.stride + k, source[r * c.width + k]);
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(rows.plane(p), bytes.plane(p)) << "offset " << c.offset << ", plane " << p;
    }
}

}  // namespace
}  // namespace morvantis
