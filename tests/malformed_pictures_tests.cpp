// Picture banks that lie: offsets out of range, overlapping or at the end of the buffer, records that
// run past the picture, sizes beyond the screen. Loaded from a file and drawn by number as the story
// draws them, each picture is drawn whole (clipped at the screen's edges) or not at all, and nothing
// outside its rectangle changes.
#include <gtest/gtest.h>

#include <cstring>

#include "game/display/dithered_drawing.h"
#include "game/display/picture_decoder.h"
#include "game/record/game.h"
#include "game/screen/screen.h"
#include "game/story/scene_progression.h"
#include "kit/data_file_writers.h"
#include "kit/picture_encoder.h"
#include "support/display_helpers.h"
#include "support/malformed_files.h"
#include "support/test_rig.h"

namespace morvantis {
namespace {

using kit::Bytes;

Bytes encoded(const kit::SourcePicture& p) {
    return kit::encode_picture(p).bytes;
}

// A bank body of 26,000 bytes: the offset table from `entries` (picture n at body offset 256 +
// entries[n - 1]), and `pieces` put at their body offsets; the rest zeros.
Bytes bank_file(const std::vector<std::uint16_t>& entries,
                const std::vector<std::pair<std::size_t, Bytes>>& pieces) {
    Bytes body(picture_bank_size, 0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        body[2 * i] = std::uint8_t(entries[i] >> 8);
        body[2 * i + 1] = std::uint8_t(entries[i] & 0xFF);
    }
    for (const auto& [offset, bytes] : pieces)
        std::copy(bytes.begin(), bytes.end(), body.begin() + std::ptrdiff_t(offset));
    Bytes file = kit::bin_header('P');
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

class LyingBanks : public ::testing::Test {
  protected:
    void SetUp() override {
        set_graphics_mode(g);
        g.dither.tables[0] = testing::distinct_pair_table(3);
    }
    void load(const Bytes& file) {
        testing::write_new_file(rig.data, "image0.bin", file);
        load_picture_bank(g, "image0.bin");
    }
    // The screen after drawing picture n at (x, y) on a scribbled screen.
    testing::Planes drawn(int n, std::int16_t x, std::int16_t y) {
        testing::scribble_screen(rig.machine.ega);
        draw_bank_picture(g, std::int16_t(n), x, y);
        return testing::planes_of(rig.machine.ega);
    }
    testing::Planes scribbled() {
        testing::scribble_screen(rig.machine.ega);
        return testing::planes_of(rig.machine.ega);
    }

    testing::TestRig rig;
    Game& g = *rig.game;
};

TEST_F(LyingBanks, OffsetsOutOfRangeOverlappingOrAtTheEndOfTheBuffer) {
    // Picture b, and picture a of one cell column whose colour stream is a single literal record that
    // holds b whole: an entry may point into a's bytes at b.
    const Bytes b = encoded(testing::two_colour_picture(2, 8, 2));
    const std::size_t held = (b.size() + 7) / 8 * 8;
    ASSERT_LE(held, 255u);
    Bytes a = {0, 0, std::uint8_t(held / 8 - 1), std::uint8_t(held), 0x5A, 0, 0, 0, std::uint8_t(held)};
    const std::size_t b_inside_a = a.size();
    a.insert(a.end(), b.begin(), b.end());
    a.resize(b_inside_a + held, 0x3C);
    const std::size_t last = picture_bank_size - 256 - b.size();  // b ending on the buffer's last byte

    load(bank_file(
        {0, 0, std::uint16_t(b_inside_a), std::uint16_t(last), std::uint16_t(last + 1),
         std::uint16_t(picture_bank_size - 256 - 3), std::uint16_t(picture_bank_size - 256), 0xFFFF},
        {{256, a}, {256 + last, b}}));
    const testing::Planes untouched = scribbled();

    // Each picture drawn from a bank of its own, as the reference.
    const auto alone = [&](const Bytes& picture, std::uint16_t width, std::uint16_t height) {
        testing::TestRig other;
        set_graphics_mode(*other.game);
        other.game->dither.tables[0] = g.dither.tables[0];
        testing::scribble_screen(other.machine.ega);
        EXPECT_TRUE(decode_picture(picture, 0, other.game->screen.decode_buffer).ok);
        draw_picture_at(*other.game, 8, 16, width, height);
        return testing::planes_of(other.machine.ega);
    };
    const testing::Planes a_drawn = alone(a, 8, std::uint16_t(held));
    const testing::Planes b_drawn = alone(b, 16, 8);

    struct Case {
        const char* what;
        int n;
        const testing::Planes* expected;
    };
    const Case cases[] = {
        {"a picture", 1, &a_drawn},
        {"a second entry for the same picture", 2, &a_drawn},
        {"an entry into the middle of another picture", 3, &b_drawn},
        {"a picture ending on the buffer's last byte", 4, &b_drawn},
        {"one byte later, its last byte past the buffer", 5, &untouched},
        {"a header in the last three bytes", 6, &untouched},
        {"an entry at the end of the buffer", 7, &untouched},
        {"an entry far past the buffer", 8, &untouched},
        {"an entry of zeros past the entries given", 9, &a_drawn},
        {"picture 128, the table's last", 128, &a_drawn},
        {"picture 129, past the table", 129, &untouched},
        {"picture 0", 0, &untouched},
        {"a negative number", -1, &untouched},
    };
    for (const Case& c : cases) EXPECT_TRUE(drawn(c.n, 8, 16) == *c.expected) << c.what;
}

TEST_F(LyingBanks, PicturesWhoseRecordsOrSizesDoNotFitAreNotDrawnAndTheRestAreClipped) {
    struct Case {
        const char* what;
        Bytes picture;
        std::int16_t x, y;
        bool drawn;
        int columns, rows;  // the picture's size, for the rectangle it may change
    };
    const Bytes solid_1x8 = {0, 0, 0, 8, 0xB4, 0, 0, 8, 0x9A};
    const Case cases[] = {
        {"the smallest picture, 1 x 8", solid_1x8, 0, 0, true, 1, 8},
        {"the largest, 40 x 200", encoded(testing::two_colour_picture(40, 200, 4)), 0, 0, true, 40, 200},
        {"41 cell columns", {0, 40, 0, 255, 1, 83, 1, 0, 0, 255, 1, 83, 1}, 0, 0, false, 41, 8},
        {"256 cell columns, the most byte 1 can say", {0, 255, 0, 0, 0}, 0, 0, false, 256, 8},
        {"208 rows", {0, 0, 25, 208, 1, 0, 0, 208, 1}, 0, 0, false, 1, 208},
        {"2,048 rows, the most byte 2 can say", {0, 0, 255, 0, 0}, 0, 0, false, 1, 2048},
        {"a mask record longer than the picture", {0, 0, 0, 9, 0xFF, 0, 0, 8, 0x11}, 0, 0, false, 1, 8},
        {"a mask literal longer than the picture",
         {0, 0, 0, 0, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 8, 1},
         0,
         0,
         false,
         1,
         8},
        {"a colour record longer than the picture", {0, 0, 0, 8, 0x0F, 0, 0, 255, 0x87}, 0, 0, true, 1, 8},
        {"masks ending in zero-length literals",
         {0, 0, 0, 4, 0xF0, 4, 0x0F, 0, 0, 0, 0, 0, 0, 8, 0x31},
         0,
         0,
         true,
         1,
         8},
        {"colours ending in zero-length literals",
         {0, 0, 0, 8, 0xAA, 0, 0, 0, 0, 0, 8, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0},
         0,
         0,
         true,
         1,
         8},
        {"a stream of zero-length literals only", {0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, false, 1, 8},
        {"crossing the right and the bottom edge", encoded(testing::two_colour_picture(6, 32, 5)), 304, 180,
         true, 6, 32},
        {"right of the screen", solid_1x8, 320, 0, true, 1, 8},
        {"below the screen", solid_1x8, 0, 200, true, 1, 8},
        {"at a negative x", solid_1x8, -8, 0, true, 1, 8},
        {"at a negative y", solid_1x8, 0, -8, true, 1, 8},
    };
    for (const Case& c : cases) {
        load(bank_file({0}, {{256, c.picture}}));
        const testing::Planes before = scribbled();
        const testing::Planes after = drawn(1, c.x, c.y);
        // Cell column and row of the rectangle as the screen sees it; a negative position lies past the
        // screen's end in 16-bit arithmetic.
        const int column = std::uint16_t(c.x) / 8;
        const int row = std::uint16_t(c.y);
        EXPECT_TRUE(testing::same_outside(before, after, row, c.rows, column, c.columns)) << c.what;
        const bool visible = column < 40 && row < 200;
        EXPECT_EQ(after != before, c.drawn && visible) << c.what;
        if (!(c.drawn && visible)) continue;
        // Inside the rectangle and the screen, every pixel is its source pixel through the table.
        DecodeBuffer decoded{};
        ASSERT_TRUE(decode_picture(g.pictures.buffer, 256, decoded).ok) << c.what;
        int wrong = 0;
        for (int y = row; y < std::min(row + c.rows, 200); ++y)
            for (int x = 16 * column; x < std::min(16 * (column + c.columns), 640); ++x) {
                const std::uint8_t source = testing::decoded_pixel(decoded, std::size_t(c.rows) * 4,
                                                                   x / 16 - column, y - row, (x % 16) / 2);
                wrong +=
                    rig.machine.ega.pixel(x, y) != testing::dithered_colour(g.dither.tables[0], source, x, y);
            }
        EXPECT_EQ(wrong, 0) << c.what;
    }
}

}  // namespace
}  // namespace morvantis
