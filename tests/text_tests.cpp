/*
 * Tests the font table and the text printer by the bytes they leave in the four EGA planes. The
 * Text fixture fills the screen with a known pattern before each test, so the cell helpers can
 * tell a cell drawn blank from one that was not written. Messages are built as a message file and
 * loaded into the game's bank, then printed by number with print_message or from an offset with
 * print_text. Glyph codes are character codes less 32, hence the 'A' - 32 used throughout.
 */
#include <gtest/gtest.h>

#include <set>

#include "game/display/messages.h"
#include "game/screen/font.h"
#include "game/screen/screen.h"
#include "game/screen/text.h"
#include "kit/data_file_writers.h"
#include "support/display_helpers.h"
#include "support/test_rig.h"

namespace morvantis {
namespace {

using kit::Bytes;

// A cell is 8 pixel rows high and two bytes wide on a screen of 80 bytes a row, which makes 40
// columns. Row 3, column 5 starts at 24 * 80 + 10 = 1930.
std::uint8_t cell_byte(const Game& g, int plane, int row, int column, int k, int b) {
    return g.machine.ega.plane(plane)[std::size_t((8 * row + k) * 80 + 2 * column + b)];
}

// The 16 pixels of a font row doubled across, as the two bytes of a cell row.
std::array<std::uint8_t, 2> doubled(std::uint8_t bits) {
    // Bit i from the left becomes bits 2i and 2i + 1: 0x18 has bits 3 and 4 set, which give 0x0300
    // and 0x00C0, so the result is 03 C0.
    std::uint16_t out = 0;
    for (int i = 0; i < 8; ++i)
        if (bits & (0x80 >> i)) out = std::uint16_t(out | (0xC000 >> (2 * i)));
    return {std::uint8_t(out >> 8), std::uint8_t(out & 0xFF)};
}

// The cell at (row, column) holds `glyph_code` in the planes of `mask` on colour 0.
::testing::AssertionResult cell_shows(const Game& g, int row, int column, int glyph_code, int mask) {
    const Glyph& glyph = font_glyphs()[std::size_t(glyph_code)];
    for (int p = 0; p < 4; ++p)
        for (int k = 0; k < 8; ++k) {
            // Planes outside the mask must hold zero, not the old pattern, so this also checks
            // that the cell was cleared.
            const auto expected =
                (mask >> p) & 1 ? doubled(glyph[std::size_t(k)]) : std::array<std::uint8_t, 2>{};
            for (int b = 0; b < 2; ++b)
                if (cell_byte(g, p, row, column, k, b) != expected[std::size_t(b)])
                    return ::testing::AssertionFailure()
                           << "cell (" << row << ", " << column << ") plane " << p << " row " << k << " byte "
                           << b << " is " << int(cell_byte(g, p, row, column, k, b));
        }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult cell_untouched(const Game& g, int row, int column) {
    for (int p = 0; p < 4; ++p)
        for (int k = 0; k < 8; ++k)
            for (int b = 0; b < 2; ++b) {
                const std::size_t offset = std::size_t((8 * row + k) * 80 + 2 * column + b);
                if (g.machine.ega.plane(p)[offset] != testing::scribble_byte(p, offset))
                    return ::testing::AssertionFailure()
                           << "cell (" << row << ", " << column << ") was written";
            }
    return ::testing::AssertionSuccess();
}

TEST(Font, HasTheLayoutOfTheGame) {
    const auto& font = font_glyphs();
    EXPECT_EQ(font['A' - 32], (Glyph{0x18, 0x3C, 0x66, 0x7E, 0x66, 0x66, 0x66, 0x00}));

    const std::set<int> accented = {128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141,
                                    142, 143, 144, 147, 148, 149, 152, 154, 155, 156, 159, 160, 164, 165,
                                    166, 167, 168, 172, 178, 179, 181, 183, 185, 187, 194, 195, 228, 229};
    // Pairs of bytes drawn alike, the smaller first because the loop below looks them up that way
    // round. Three bytes that share a glyph, such as 138, 143 and 144, need all three pairs.
    const std::set<std::pair<int, int>> same = {{132, 147}, {138, 143}, {138, 144}, {143, 144},
                                                {140, 148}, {136, 155}, {131, 229}};
    const auto drawn = [&](int byte) {
        return (byte >= 33 && byte <= 93) || (byte >= 97 && byte <= 122) || accented.count(byte) != 0;
    };
    // Bytes without a drawing, such as the space and 94 to 96, must be blank, and the drawn ones
    // must not be.
    for (int byte = 32; byte < 230; ++byte)
        EXPECT_EQ(font[std::size_t(byte - 32)] != Glyph{}, drawn(byte)) << "byte " << byte;
    for (int a = 33; a < 230; ++a)
        for (int b = a + 1; b < 230; ++b)
            if (drawn(a) && drawn(b)) {
                EXPECT_EQ(font[std::size_t(a - 32)] == font[std::size_t(b - 32)], same.count({a, b}) != 0)
                    << "bytes " << a << " and " << b;
            }
}

struct Text : ::testing::Test {
    // The rig must be declared before g, which is bound to its game when the fixture is built.
    testing::TestRig rig;
    Game& g = *rig.game;

    void SetUp() override {
        set_graphics_mode(g);
        testing::scribble_screen(rig.machine.ega);
        g.story.chapter = 5;  // the printer then leaves the (absent) pointer alone
    }

    // The messages into the bank as a message file would put them there.
    void load(const std::vector<Bytes>& messages) {
        const Bytes file = kit::message_file(messages);
        // Only as many bytes as the new messages take are overwritten, so a shorter load leaves
        // the tail of the previous one in the bank. The copy does not check the size: the messages
        // must fit.
        std::copy(file.begin() + data_file_header_size, file.end(), g.messages.buffer.begin());
        scan_message_table(g.messages, std::uint16_t(file.size() - data_file_header_size));
    }
};

TEST_F(Text, PutGlyphClearsTheCellThenWritesTheGlyphIntoTheColoursPlanes) {
    set_cursor(g, 3, 5);
    set_colour(g, 14);
    put_glyph(g, 'A' - 32);
    const std::uint8_t a_rows[8][2] = {{0x03, 0xC0}, {0x0F, 0xF0}, {0x3C, 0x3C}, {0x3F, 0xFC},
                                       {0x3C, 0x3C}, {0x3C, 0x3C}, {0x3C, 0x3C}, {0x00, 0x00}};
    for (int k = 0; k < 8; ++k)
        for (int b = 0; b < 2; ++b) {
            // Colour 14 is binary 1110, so plane 0 is only cleared while planes 1 to 3 get the
            // glyph.
            EXPECT_EQ(cell_byte(g, 0, 3, 5, k, b), 0) << k;
            for (int p = 1; p < 4; ++p) EXPECT_EQ(cell_byte(g, p, 3, 5, k, b), a_rows[k][b]) << p << " " << k;
        }
    for (const auto& [row, column] : {std::pair{3, 4}, {3, 6}, {2, 5}, {4, 5}})
        EXPECT_TRUE(cell_untouched(g, row, column));
    EXPECT_EQ(g.text.column, 6);
}

TEST_F(Text, GlyphCodesWithoutAGlyphDrawABlankCell) {
    set_colour(g, 15);
    // Byte 229, the last the font test looks at, has code 197, so 198 is the first code beyond it.
    // Such a code still clears its cell.
    for (const std::uint8_t code : std::initializer_list<std::uint8_t>{198, 200, 255}) {
        set_cursor(g, 7, 7);
        put_glyph(g, code);
        EXPECT_TRUE(cell_shows(g, 7, 7, 0, 15)) << int(code);
        EXPECT_TRUE(cell_untouched(g, 7, 8));
    }
}

TEST_F(Text, TheCursorWrapsAtTheRowsEndAndStaysOnTheLastRow) {
    struct Case {
        std::uint16_t row, column, next_row, next_column;
    };
    // Values that no case below would produce: wrapping moves the cursor but must leave the line
    // and margin that newlines work from.
    g.text.text_line = 9;
    g.text.text_margin = 4;
    for (const Case c : {Case{0, 0, 0, 1}, Case{3, 39, 4, 0}, Case{24, 38, 24, 39}, Case{24, 39, 24, 0}}) {
        set_cursor(g, c.row, c.column);
        put_glyph(g, 'x' - 32);
        EXPECT_TRUE(cell_shows(g, c.row, c.column, 'x' - 32, 15));
        EXPECT_EQ(g.text.row, c.next_row);
        EXPECT_EQ(g.text.column, c.next_column);
    }
    EXPECT_EQ(g.text.text_line, 9);
    EXPECT_EQ(g.text.text_margin, 4);
}

TEST_F(Text, NewlinesWorkFromTheLastMoveNotFromTheCursor) {
    // Move to row 4 column 5, print past the end of the row, then two newlines.
    Bytes message = {31, 'D', 'F'};
    // The row has room for 35 from column 5 to 39, so the last three land in columns 0 to 2 of row
    // 5. A newline counted from the cursor would then put the C on row 6 instead of row 5.
    message.insert(message.end(), 38, 'x');
    message.insert(message.end(), {13, 'C', 13, 'D'});
    load({message});
    print_message(g, 1);
    EXPECT_TRUE(cell_shows(g, 4, 5, 'x' - 32, 15));
    EXPECT_TRUE(cell_shows(g, 5, 2, 'x' - 32, 15)) << "the 38th x, after the wrap";
    EXPECT_TRUE(cell_shows(g, 5, 5, 'C' - 32, 15)) << "one row below the move, over the wrapped x";
    EXPECT_TRUE(cell_shows(g, 6, 5, 'D' - 32, 15));
    EXPECT_EQ(g.text.text_line, 6);
    EXPECT_EQ(g.text.text_margin, 5);
}

TEST_F(Text, MovesAreHeldToTheGridAndNewlinesStayOnTheLastRow) {
    struct Case {
        std::uint8_t y, x;
        std::uint16_t row, column;
    };
    // The row is the first byte less 64 and the column the second less 65. A byte below its base
    // counts as too large, not too small: 63 ends on row 24, not row 0.
    const Case cases[] = {
        {64, 65, 0, 0}, {88, 104, 24, 39}, {89, 105, 24, 39}, {63, 64, 24, 39}, {255, 0, 24, 39}};
    for (const Case c : cases) {
        load({{31, c.y, c.x, 'M'}});
        print_message(g, 1);
        EXPECT_TRUE(cell_shows(g, c.row, c.column, 'M' - 32, 15)) << int(c.y) << " " << int(c.x);
        EXPECT_EQ(g.text.text_line, c.row);
        EXPECT_EQ(g.text.text_margin, c.column);
    }
    // The first newline reaches row 24 and the second stays there, so the b is drawn over the a.
    load({{31, 'W', 'C', 13, 'a', 13, 'b'}});  // row 23, column 2
    print_message(g, 1);
    EXPECT_TRUE(cell_shows(g, 24, 2, 'b' - 32, 15));
    EXPECT_EQ(g.text.text_line, 24);
}

TEST_F(Text, ColourCodesSelectTheTwoRangesAndIgnoreEveryOtherByte) {
    struct Case {
        std::uint8_t argument;
        std::uint16_t plane_mask;
    };
    // The two ranges are 56 to 71 and 112 to 127, each starting at colour 0. The fifth colour of
    // each, 60 and 116, gives mask 12 rather than 4. The remaining arguments must leave the 10 set
    // beforehand.
    const Case cases[] = {{56, 0}, {60, 12}, {61, 5},  {71, 15}, {112, 0},  {116, 12}, {126, 14}, {127, 15},
                          {0, 10}, {13, 10}, {55, 10}, {72, 10}, {111, 10}, {128, 10}, {255, 10}};
    for (const Case c : cases) {
        load({{27, c.argument}});
        set_colour(g, 10);
        // print_message would set white before printing and hide whether a code was ignored, so
        // the text is printed from its table offset.
        print_text(g, g.messages.message_table[0]);
        EXPECT_EQ(g.text.text_colour, c.plane_mask) << int(c.argument);
    }
    // 27 takes the terminator as its argument and the message goes on.
    load({{31, 'J', 'K', 27, 127, 'B'}});
    set_colour(g, 10);
    print_text(g, g.messages.message_table[0]);
    EXPECT_TRUE(cell_shows(g, 10, 10, 'B' - 32, 15));
}

TEST_F(Text, PrintingStopsAtTheEndOfTheBank) {
    auto& buffer = g.messages.buffer;
    // The last four bytes of the bank, with no terminator: a move to row 5, column 4, and one
    // letter that must still be printed.
    buffer[8188] = 31;
    buffer[8189] = 'E';
    buffer[8190] = 'E';
    buffer[8191] = 'Q';
    print_text(g, 8188);
    EXPECT_TRUE(cell_shows(g, 5, 4, 'Q' - 32, 15));
    EXPECT_EQ(g.text.column, 5);

    for (const std::uint8_t code : std::initializer_list<std::uint8_t>{31, 27}) {
        set_cursor(g, 5, 5);
        // Now the last byte is a code whose arguments would lie past the bank. The Q before it is
        // printed, and then nothing may change.
        buffer[8190] = 'Q';
        buffer[8191] = code;
        set_colour(g, 10);
        print_text(g, 8190);
        EXPECT_TRUE(cell_shows(g, 5, 5, 'Q' - 32, 10));
        EXPECT_EQ(g.text.row, 5);
        EXPECT_EQ(g.text.column, 6) << "the code without its arguments did nothing";
        EXPECT_EQ(g.text.text_colour, 10);
        EXPECT_TRUE(cell_untouched(g, 5, 6));
    }
}

TEST_F(Text, PrintMessagePrintsOnlyMessagesOfTheLastLoadInWhite) {
    load({{'o', 'n', 'e'}, {'t', 'w', 'o'}, {'3'}, {'4'}, {'5'}});
    load({{31, '@', 'A', 'x'}, {31, 'A', 'B', 'y'}});  // entries 3 to 5 still point into the old text
    set_colour(g, 10);
    // Zero and numbers above the two messages just loaded must be refused before the colour is
    // touched, so it stays 10. Message 1 draws at (0, 0), so that cell also shows whether 0 was
    // taken for it.
    for (const std::uint16_t n : std::initializer_list<std::uint16_t>{0, 3, 5, 99, 100, 65535}) {
        print_message(g, n);
        EXPECT_EQ(g.text.text_colour, 10) << n;
    }
    EXPECT_TRUE(cell_untouched(g, 0, 0));
    print_message(g, 2);
    EXPECT_TRUE(cell_shows(g, 1, 1, 'y' - 32, 15));
    EXPECT_EQ(g.text.text_colour, 15);
}

TEST_F(Text, PrintPlainTakesEveryByteAsAGlyph) {
    set_cursor(g, 12, 30);
    set_colour(g, 11);
    // The 13 that starts a new line in a message takes up a cell here, so three bytes move the
    // cursor from column 30 to 33.
    print_plain(g, "D\r9");
    EXPECT_TRUE(cell_shows(g, 12, 30, 'D' - 32, 11));
    EXPECT_TRUE(cell_shows(g, 12, 31, 0, 11)) << "a control byte is a blank glyph here";
    EXPECT_TRUE(cell_shows(g, 12, 32, '9' - 32, 11));
    EXPECT_EQ(g.text.column, 33);
}

// In cells this is rows 18 to 23 and columns 10 to 38. The whole 200-row screen is compared, so a
// clear that runs one byte or row too far fails as surely as one that stops short.
TEST_F(Text, ClearTextAreaBlanksRows144To191FromByte20To77) {
    clear_text_area(g);
    for (int p = 0; p < 4; ++p)
        for (std::size_t offset = 0; offset < 16'000; ++offset) {
            const std::size_t row = offset / 80, byte = offset % 80;
            const bool cleared = row >= 144 && row <= 191 && byte >= 20 && byte <= 77;
            ASSERT_EQ(rig.machine.ega.plane(p)[offset], cleared ? 0 : testing::scribble_byte(p, offset))
                << "plane " << p << " row " << row << " byte " << byte;
        }
}

}  // namespace
}  // namespace morvantis
