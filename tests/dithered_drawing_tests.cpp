/*
 * Draws pictures on an emulated EGA screen and compares it, pixel by pixel, with colours worked
 * out independently from the decode buffer and a dither table. Most drawing tests scribble over
 * the screen, fill the decode buffer with random cells or a decoded bank picture, draw, and pass
 * the region they expect to expect_screen. That check also demands the scribble everywhere outside
 * the region, so the screen has to be scribbled again before each such drawing. The remaining
 * tests look at the conversion of single cells, at loading the tables from a file and at the
 * choice between them.
 */
#include <gtest/gtest.h>

#include <functional>

#include "game/display/dithered_drawing.h"
#include "game/display/picture_decoder.h"
#include "game/screen/screen.h"
#include "kit/data_file_writers.h"
#include "kit/picture_encoder.h"
#include "support/display_helpers.h"
#include "support/test_rig.h"

namespace morvantis {
namespace {

using kit::Bytes;

// Reads the pixel back out of the scribble bytes: 80 bytes a row, leftmost pixel in bit 7, and
// plane p giving bit p of the colour. Pixel (10, 1) is bit 5 of byte 81 in each plane.
std::uint8_t scribbled_colour(int x, int y) {
    const std::size_t offset = std::size_t(y) * 80 + std::size_t(x) / 8;
    const int bit = 7 - x % 8;
    std::uint8_t colour = 0;
    for (int p = 0; p < 4; ++p) colour |= std::uint8_t(((testing::scribble_byte(p, offset) >> bit) & 1) << p);
    return colour;
}

// A picture region as it should show on the screen: cell columns [column, column + columns) and rows
// [row, row + rows), strip s row j of the DecodeBuffer (strips of `strip_bytes`) at column + s, row + j.
struct Region {
    // A default Region has no columns and no rows, so expect_screen then demands that the whole
    // screen is untouched.
    int column = 0, columns = 0, row = 0, rows = 0;
    // A cell row is eight 4-bit source pixels, or 4 bytes, so a strip normally takes four times
    // the picture's rows.
    std::size_t strip_bytes = 0;
};

// Every pixel inside the region shows its dithered source colour; every other one the scribble the
// screen was filled with before.
void expect_screen(const Game& g, const DitherTable& table, const Region& r, const char* what) {
    // Five wrong pixels end the check, so a broken drawing does not report up to 128,000 failures.
    int wrong = 0;
    for (int y = 0; y < 200 && wrong < 5; ++y)
        for (int x = 0; x < 640 && wrong < 5; ++x) {
            const int column = x / 16;
            const bool inside =
                column >= r.column && column < r.column + r.columns && y >= r.row && y < r.row + r.rows;
            // Each source pixel covers two screen pixels: x = 37 lies in column 2, 5 pixels in,
            // and so shows source pixel 2. The buffer is only read for pixels inside the region,
            // where the column and row differences cannot be negative.
            const std::uint8_t expected =
                inside ? testing::dithered_colour(
                             table,
                             testing::decoded_pixel(g.screen.decode_buffer, r.strip_bytes, column - r.column,
                                                    y - r.row, (x % 16) / 2),
                             x, y)
                       : scribbled_colour(x, y);
            const std::uint8_t actual = g.machine.ega.pixel(x, y);
            if (actual != expected) {
                ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is " << int(actual)
                              << ", expected " << int(expected) << (inside ? " (picture)" : " (untouched)");
                ++wrong;
            }
        }
}

struct Drawing : ::testing::Test {
    testing::TestRig rig;
    // Bound from rig, so it has to be declared after it.
    Game& g = *rig.game;

    void SetUp() override {
        set_graphics_mode(g);
        testing::scribble_screen(rig.machine.ega);
        // The tables come from different arguments so that drawing through the wrong one shows.
        g.dither.tables = {testing::distinct_pair_table(0), testing::distinct_pair_table(5)};
    }
};

TEST(ConvertCell, DoublesEachSourcePixelIntoItsPairAndSwapsThePairOnOddRows) {
    const auto builtin = make_builtin_dither_tables();
    // Source pixels 8 (0, 0), 15 (15, 15), then 0 (3, 7): screen pixels 0 0 F F 3 7 3 7 ... on even rows.
    const std::uint8_t cell[4] = {0x8F, 0x00, 0x00, 0x00};
    // One word per plane, leftmost pixel in bit 15. Colours 3 and 7 both have bits 0 and 1, which
    // gives 0x3FFF twice; only 7 has bit 2, so plane 2 alternates as 0x3555; only the F pair
    // reaches plane 3, as 0x3000. On odd rows 7 comes first and plane 2 turns into 0x3AAA.
    EXPECT_EQ(convert_cell(cell, 0, builtin[0]),
              (std::array<std::uint16_t, 4>{0x3FFF, 0x3FFF, 0x3555, 0x3000}));
    EXPECT_EQ(convert_cell(cell, 1, builtin[0]),
              (std::array<std::uint16_t, 4>{0x3FFF, 0x3FFF, 0x3AAA, 0x3000}));
}

TEST(ConvertCell, AgreesWithThePixelRuleForEveryPlane) {
    const DitherTable table = testing::distinct_pair_table(3);
    DecodeBuffer cells{};
    testing::fill_random(cells, 77);
    for (std::size_t c = 0; c < 256; ++c)
        for (int parity = 0; parity < 2; ++parity) {
            const auto words = convert_cell(&cells[4 * c], parity, table);
            for (int q = 0; q < 16; ++q) {
                // With strips of 4 bytes each cell is a strip of a single row, so cell c is simply
                // strip c.
                const std::uint8_t source = testing::decoded_pixel(cells, 4, int(c), 0, q / 2);
                // The cell starts at an even x, so q and parity can stand in for the screen
                // position.
                const std::uint8_t colour = testing::dithered_colour(table, source, q, parity);
                for (int p = 0; p < 4; ++p)
                    ASSERT_EQ((words[std::size_t(p)] >> (15 - q)) & 1, (colour >> p) & 1)
                        << "cell " << c << " parity " << parity << " pixel " << q << " plane " << p;
            }
        }
}

TEST_F(Drawing, DrawPictureAtReplacesExactlyTheCoveredCellsThroughTheTableInForce) {
    struct Case {
        std::uint16_t choice, x, y, columns, rows;
    };
    // Positions and widths count 8 to a cell column. The last case starts at column 35 and row 150
    // and ends exactly at the right and bottom edges; its choice of 7 shows that any number but 0
    // means the second table.
    for (const Case c : {Case{0, 16, 37, 5, 24}, Case{1, 0, 0, 40, 200}, Case{7, 8 * 35, 150, 5, 50}}) {
        testing::scribble_screen(rig.machine.ega);
        testing::fill_random(g.screen.decode_buffer, c.x + c.y);
        g.dither.dither_choice = c.choice;
        draw_picture_at(g, c.x, c.y, std::uint16_t(8 * c.columns), c.rows);
        expect_screen(g, g.dither.tables[c.choice == 0 ? 0 : 1],
                      Region{c.x / 8, c.columns, c.y, c.rows, std::size_t(c.rows) * 4}, "draw");
    }
}

TEST_F(Drawing, DrawPictureAtClipsAtTheScreenEdgesAndReadsOnlyTheDecodeBuffer) {
    struct Case {
        const char* what;
        std::uint16_t x, y, width, height;
        int visible_columns, visible_rows;
    };
    // Four columns from column 38 leave two visible, and 16 rows from row 192 leave eight. 0xFFFC
    // is -4 in 16 bits, and such a picture is dropped whole instead of showing its lower rows.
    // With 65,535 rows the second strip would start at byte 262,140, far past the buffer, so one
    // column is drawn; with 820 rows a strip takes 3,280 bytes and the eleventh would start at
    // 32,800.
    const Case cases[] = {
        {"crossing the right edge", 8 * 38, 10, 8 * 4, 16, 2, 16},
        {"crossing the bottom edge", 0, 192, 8 * 2, 16, 2, 8},
        {"right of the screen", 8 * 40, 0, 8 * 2, 8, 0, 0},
        {"below the screen", 0, 200, 8 * 2, 8, 0, 0},
        {"a negative y", 0, 0xFFFC, 8 * 2, 8, 0, 0},
        {"strips longer than the buffer", 0, 0, 320, 65535, 1, 200},
        {"ten strips in the buffer", 0, 0, 320, 820, 10, 200},
    };
    for (const Case& c : cases) {
        testing::scribble_screen(rig.machine.ega);
        testing::fill_random(g.screen.decode_buffer, c.x + c.height);
        draw_picture_at(g, c.x, c.y, c.width, c.height);
        expect_screen(g, g.dither.tables[0],
                      Region{c.x / 8, c.visible_columns, c.y, c.visible_rows, std::size_t(c.height) * 4},
                      c.what);
    }
}

TEST_F(Drawing, SolidAreasCheckerboardsAndTheirInversionOneRowLower) {
    g.dither.tables = make_builtin_dither_tables();
    // Column 0 in source colour 9 (first table: 1 and 13), column 1 in colour 1 (4 and 4).
    kit::SourcePicture source = kit::make_source_picture(2, 8, 9);
    for (int y = 0; y < 8; ++y)
        for (int x = 8; x < 16; ++x) source.at(x, y) = 1;
    const Bytes picture = kit::encode_picture(source).bytes;
    const std::uint8_t on_even_row[4] = {1, 13, 13, 1};  // pixels (0, y), (1, y), (0, y + 1), (1, y + 1)
    for (const std::uint16_t y : std::initializer_list<std::uint16_t>{10, 11}) {
        ASSERT_TRUE(decode_picture(picture, 0, g.screen.decode_buffer).ok);
        draw_picture_at(g, 0, y, 16, 8);
        // The checkerboard follows the screen row and not the picture row. At y = 11 flip is 2, so
        // the picture's top row shows 13, 1 and the row below it 1, 13.
        const int flip = y % 2 == 0 ? 0 : 2;
        EXPECT_EQ(rig.machine.ega.pixel(0, y), on_even_row[flip]) << y;
        EXPECT_EQ(rig.machine.ega.pixel(1, y), on_even_row[1 + flip]) << y;
        EXPECT_EQ(rig.machine.ega.pixel(0, y + 1), on_even_row[2 - flip]) << y;
        EXPECT_EQ(rig.machine.ega.pixel(1, y + 1), on_even_row[3 - flip]) << y;
        // Column 1 covers screen pixels 16 to 31, and its pair of two equal colours looks the same
        // on rows of either parity.
        for (int x = 16; x < 32; ++x) EXPECT_EQ(rig.machine.ega.pixel(x, y + 3), 4) << x;
    }
}

TEST_F(Drawing, RenderersFillTheSceneBufferWithFixedStridesAndLeaveTheScreenAlone) {
    struct Case {
        const char* what;
        std::function<void(Game&)> render, copy;
        int rows;
    };
    const Case cases[] = {
        {"frame", render_frame_to_scene, copy_picture_area, 144},
        {"title", render_title_to_scene, copy_full_screen, 200},
    };
    for (const Case& c : cases) {
        testing::scribble_screen(rig.machine.ega);
        testing::fill_random(g.screen.decode_buffer, std::uint32_t(c.rows));
        g.dither.dither_choice = 1;
        c.render(g);
        expect_screen(g, g.dither.tables[1], Region{}, c.what);  // nothing on the screen yet
        c.copy(g);
        // The strips have a fixed length here: 144 x 4 = 576 bytes for the frame and 200 x 4 = 800
        // for the title.
        expect_screen(g, g.dither.tables[1], Region{0, 40, 0, c.rows, std::size_t(c.rows) * 4}, c.what);
    }
}

struct BankDrawing : Drawing {
    kit::SourcePicture small = testing::two_colour_picture(2, 8, 21);
    kit::SourcePicture portrait = testing::two_colour_picture(3, 16, 22);

    void SetUp() override {
        Drawing::SetUp();
        const Bytes file =
            kit::table_bank_file({kit::encode_picture(small).bytes, kit::encode_picture(portrait).bytes,
                                  Bytes{0, 0, 0, 9, 0, 0, 0, 9, 0}});  // masks overshoot
        // The bank in memory starts after the file header, so the header is left out of the copy.
        std::copy(file.begin() + data_file_header_size, file.end(), g.pictures.buffer.begin());
        // The bank opens with two-byte offsets, and picture 4 has bytes 6 and 7.
        g.pictures.buffer[6] = 0xFF;  // picture 4 starts past the end of the bank
        g.pictures.buffer[7] = 0xFF;
    }
};

TEST_F(BankDrawing, DrawsThePictureAtTheNearestCellColumn) {
    struct Case {
        std::int16_t x;
        int column;
    };
    // Halves round up: 3 goes to column 0 and 4 to column 1, while 300 / 8 = 37.5 goes to column
    // 38.
    for (const Case c :
         {Case{3, 0}, Case{4, 1}, Case{6, 1}, Case{11, 1}, Case{12, 2}, Case{-3, 0}, Case{300, 38}}) {
        testing::scribble_screen(rig.machine.ega);
        draw_bank_picture(g, 2, c.x, 144);
        // The first byte holds the first pixel in its high half and the second in its low half,
        // which shows that picture 2 was decoded.
        ASSERT_EQ(g.screen.decode_buffer[0], std::uint8_t(portrait.at(0, 0) << 4 | portrait.at(1, 0)));
        // The picture is three columns wide, but from column 38 only two fit on the screen.
        expect_screen(g, g.dither.tables[0], Region{c.column, std::min(3, 40 - c.column), 144, 16, 16 * 4},
                      ("x " + std::to_string(c.x)).c_str());
    }
}

TEST_F(BankDrawing, DrawsAndDecodesNothingForNumbersOutsideTheTableOrPicturesThatDoNotDecode) {
    for (const std::int16_t n : std::initializer_list<std::int16_t>{0, -1, -32768, 129, 3, 4}) {
        testing::scribble_screen(rig.machine.ega);
        g.screen.decode_buffer.fill(0xEE);
        draw_bank_picture(g, n, 8, 8);
        expect_screen(g, g.dither.tables[0], Region{}, ("picture " + std::to_string(n)).c_str());
        // Pictures 3 and 4 are in the table and fail later, so the buffer is not checked for them.
        // A number outside the table must leave even the marker byte alone.
        if (n <= 0 || n > 128) {
            EXPECT_EQ(g.screen.decode_buffer[0], 0xEE) << n;
        }
    }
}

TEST(DitherTables, PaletteFileKeepsTheLowFourBitsAndAShortOneLeavesTheRestBuiltIn) {
    testing::TestRig rig;
    Bytes palette(64);
    // The high half is always A, which the loader has to drop: byte 0 is 0xA3 and is expected as
    // 0x30.
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = std::uint8_t(0xA0 | ((i * 5 + 3) & 15));
    rig.data.write("Palette.dat", palette);
    load_dither_tables(*rig.game);
    // Each table takes 32 bytes, two per source colour. Byte 37 is table 1, colour 2, second of
    // the pair.
    for (std::size_t i = 0; i < 64; ++i)
        EXPECT_EQ(rig.game->dither.tables[i / 32][(i % 32) / 2][i % 2], std::uint8_t(palette[i] << 4)) << i;

    testing::TestRig short_rig;
    short_rig.data.write("Palette.dat", Bytes{1, 2, 3, 4, 5});
    load_dither_tables(*short_rig.game);
    auto expected = make_builtin_dither_tables();
    // Five bytes fill two pairs and the first half of the third, whose second half stays built in.
    expected[0][0] = {0x10, 0x20};
    expected[0][1] = {0x30, 0x40};
    expected[0][2][0] = 0x50;
    EXPECT_EQ(short_rig.game->dither.tables, expected);
    EXPECT_EQ(short_rig.machine.dos.files_opened(), std::vector<std::string>{"Palette.dat"});
}

TEST(DitherTables, ChaptersOneTwoFourAndSevenUseTheSecondTable) {
    testing::TestRig rig;
    // One game goes through the chapters in order, so the choice must also return to 0, as from
    // chapter 2 to chapter 3.
    for (std::uint16_t chapter = 0; chapter <= 9; ++chapter) {
        rig.game->story.chapter = chapter;
        select_dither_table(*rig.game);
        const bool second = chapter == 1 || chapter == 2 || chapter == 4 || chapter == 7;
        EXPECT_EQ(rig.game->dither.dither_choice, second ? 1 : 0) << chapter;
    }
}

}  // namespace
}  // namespace morvantis
