/*
 * Tests the picture decoder from a single cell row up to a picture bank loaded by the game. A bank
 * holds a header of three bytes, a stream of masks, two skipped bytes and a stream of colours; the
 * decoder joins one mask and one colour for each row of eight pixels and writes the result column
 * by column. Some tests encode a source picture and compare the decoded bytes with a layout worked
 * out separately, others use streams written by hand to reach records and faults the encoder need
 * not produce.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/display/picture_decoder.h"
#include "kit/data_file_writers.h"
#include "kit/picture_encoder.h"
#include "support/display_helpers.h"
#include "support/test_rig.h"

namespace morvantis {
namespace {

using kit::Bytes;

// The strip layout of a source picture, worked out pixel by pixel.
Bytes strip_layout_of(const kit::SourcePicture& picture) {
    // Columns follow one another, each read from top to bottom, and the left pixel of a pair goes
    // in the high half of its byte. With 16 rows, pixel (10, 3) is in byte (1 * 16 + 3) * 4 + 1 =
    // 77, high half.
    Bytes out;
    for (int s = 0; s < picture.columns; ++s)
        for (int j = 0; j < picture.rows; ++j)
            for (int i = 0; i < 4; ++i)
                out.push_back(
                    std::uint8_t(picture.at(8 * s + 2 * i, j) << 4 | picture.at(8 * s + 2 * i + 1, j)));
    return out;
}

Bytes decoded_bytes(const DecodeBuffer& buffer, std::size_t count) {
    return Bytes(buffer.begin(), buffer.begin() + std::ptrdiff_t(count));
}

Bytes encoded(const kit::SourcePicture& picture) {
    const kit::EncodedPicture e = kit::encode_picture(picture);
    // This cannot be an ASSERT, which needs a function returning void, so after a refusal the test
    // is marked failed but carries on.
    EXPECT_EQ(e.error, kit::PictureError::none);
    return e.bytes;
}

TEST(ExpandCellRow, SplitsTheColourByteAndFollowsTheMask) {
    struct Case {
        std::uint8_t mask, colour;
        std::array<std::uint8_t, 4> expected;
    };
    // Bit 7 and bits 2-0 of the colour byte make colour0, bit 6 and bits 5-3 make colour1, and a
    // set mask bit picks colour1. So 0x4D, or 01 001 101, gives 0101 = 5 and 1001 = 9, and mask
    // 0x3C puts the 9 in the four middle pixels.
    const Case cases[] = {
        {0xB4, 0x9A, {0x3A, 0x33, 0xA3, 0xAA}},  // colour0 10, colour1 3: pixels 3 A 3 3 A 3 A A
        {0x5A, 0x00, {0x00, 0x00, 0x00, 0x00}}, {0x5A, 0xFF, {0xFF, 0xFF, 0xFF, 0xFF}},
        {0xF0, 0x87, {0x00, 0x00, 0xFF, 0xFF}},  // colour0 15, colour1 0
        {0x81, 0x78, {0xF0, 0x00, 0x00, 0x0F}},  // colour0 0, colour1 15
        {0x3C, 0x4D, {0x55, 0x99, 0x99, 0x55}},  // colour0 5, colour1 9
    };
    for (const Case& c : cases)
        EXPECT_EQ(expand_cell_row(c.mask, c.colour), c.expected) << int(c.mask) << " " << int(c.colour);
}

TEST(DecodePicture, GivesTheSourcePicturesInTheStripLayout) {
    for (const auto& [columns, rows] : {std::pair{1, 8}, {3, 16}, {7, 48}, {40, 144}, {40, 200}}) {
        const kit::SourcePicture source =
            testing::two_colour_picture(columns, rows, std::uint32_t(columns * rows));
        Bytes bank = encoded(source);
        DecodeBuffer out;
        out.fill(0xEE);
        const DecodedPicture decoded = decode_picture(bank, 0, out);
        ASSERT_TRUE(decoded.ok) << columns << "x" << rows;
        EXPECT_EQ(decoded.width, 8 * columns);
        EXPECT_EQ(decoded.height, rows);
        // Eight pixels take four bytes, so the largest picture, 40 by 200, fills 32000, and the
        // buffer must be longer than that for the check behind it.
        const std::size_t size = std::size_t(columns * rows * 4);
        EXPECT_EQ(decoded_bytes(out, size), strip_layout_of(source)) << columns << "x" << rows;
        EXPECT_EQ(out[size], 0xEE) << "nothing written past the picture";
    }
}

TEST(DecodePicture, IgnoresByteZeroAndTheBytesBetweenTheStreams) {
    const kit::SourcePicture source = testing::two_colour_picture(2, 16, 5);
    const Bytes plain = encoded(source);
    Bytes marked = plain;
    marked[0] = 0xAB;
    // The encoder leaves the filler right after the mask stream; its records end where the walk stops.
    std::size_t position = 3, remaining = 2 * 16;
    // A count other than zero starts a repeat of two bytes; a zero starts a literal, followed by
    // its count and that many bytes. A literal of 3 thus moves the position by 5 and uses up 3
    // cell rows. The counts must add up to exactly 32, or the unsigned remainder would wrap and
    // the loop run on.
    while (remaining > 0) {
        const std::size_t n = marked[position] != 0 ? marked[position] : marked[position + 1];
        position += marked[position] != 0 ? 2 : n + 2;
        remaining -= n;
    }
    // Zeros here would read as an empty literal, so a decoder that failed to skip them could still
    // give the right picture. 0xCD, 0x7F would instead be a repeat of 205.
    marked[position] = 0xCD;
    marked[position + 1] = 0x7F;

    DecodeBuffer a{}, b{};
    ASSERT_TRUE(decode_picture(plain, 0, a).ok);
    ASSERT_TRUE(decode_picture(marked, 0, b).ok);
    EXPECT_EQ(a, b);
}

// Hand-made streams: the records the encoder would not necessarily choose.
TEST(DecodePicture, ReadsRepeatAndLiteralRecordsAcrossColumns) {
    // 32 columns of 8 rows = 256 cell rows. Masks: 255 repeats, then one literal byte. Colours: an empty
    // literal first, then a literal of 3 and a repeat of 253 that both run over column boundaries.
    const Bytes bank = {0x00, 31,   0, 255, 0xF0, 0,    1,    0x0F,  // mask stream
                        0x55, 0x66,                                  // between the streams
                        0,    0,    0, 3,   0x9A, 0x00, 0xFF,        // colour stream
                        253,  0x87};
    DecodeBuffer out{};
    const DecodedPicture decoded = decode_picture(bank, 0, out);
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.width, 256);
    EXPECT_EQ(decoded.height, 8);
    // Here k counts cell rows through the whole picture, so with 8 rows to a column k = 8 is the
    // top of column 1. The colour repeat covers k = 3 to 255, and the mask changes only at 255.
    const auto row = [&out](std::size_t k) {
        return std::array{out[4 * k], out[4 * k + 1], out[4 * k + 2], out[4 * k + 3]};
    };
    EXPECT_EQ(row(0), expand_cell_row(0xF0, 0x9A));
    EXPECT_EQ(row(1), expand_cell_row(0xF0, 0x00));
    EXPECT_EQ(row(2), expand_cell_row(0xF0, 0xFF));
    EXPECT_EQ(row(3), expand_cell_row(0xF0, 0x87));
    EXPECT_EQ(row(8), expand_cell_row(0xF0, 0x87)) << "column 1, row 0";
    EXPECT_EQ(row(254), expand_cell_row(0xF0, 0x87));
    EXPECT_EQ(row(255), expand_cell_row(0x0F, 0x87));
}

TEST(DecodePicture, RefusesPicturesThatDoNotFit) {
    struct Case {
        const char* what;
        Bytes bank;
        std::size_t offset = 0;
    };
    // The first two banks have complete streams, so only their size can get them refused: 255 + 73
    // = 41 * 8, and 208 = 26 * 8. Offset 9 equals its bank's length, the first value outside it,
    // and 70,000 is more than a table entry can lead to, 256 + 65535.
    const Case cases[] = {
        {"41 columns", {0, 40, 0, 255, 0, 73, 0, 0, 0, 255, 0, 73, 0}},
        {"208 rows", {0, 0, 25, 208, 0, 0, 0, 208, 0}},
        {"mask repeat overshoots", {0, 0, 0, 9, 0, 0, 0, 9, 0}},
        {"mask literal overshoots", {0, 0, 0, 0, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 8, 0}},
        {"mask stream ends", {0, 0, 0, 7, 0}},
        {"mask literal runs past the bank", {0, 0, 0, 0, 8, 1, 2, 3}},
        {"no room for the bytes between", {0, 0, 0, 8, 0, 0}},
        {"colour stream missing", {0, 0, 0, 8, 0, 0, 0}},
        {"colour stream ends early", {0, 0, 0, 8, 0, 0, 0, 7, 0x9A}},
        {"colour record cut in half", {0, 0, 0, 8, 0, 0, 0, 7, 0x9A, 1}},
        {"colour literal runs past the bank", {0, 0, 0, 8, 0, 0, 0, 0, 8, 1, 2, 3, 4, 5, 6, 7}},
        {"header cut short", {0, 0}},
        {"offset past the bank", {0, 0, 0, 8, 0, 0, 0, 8, 0}, 9},
        {"offset far past the bank", {0, 0, 0, 8, 0, 0, 0, 8, 0}, 70'000},
    };
    for (const Case& c : cases) {
        DecodeBuffer out{};
        EXPECT_FALSE(decode_picture(c.bank, c.offset, out).ok) << c.what;
    }
}

TEST(DecodePicture, AcceptsAColourStreamThatRunsOnAndEmptyLiteralsInTheMasks) {
    // The streams end by different rules. The mask counts, 4 and 4, must meet the 8 cell rows
    // exactly, while the colour repeat of 9 may go one beyond; a mask repeat of 9 is refused.
    const Bytes bank = {0, 0, 0, 0, 0, 4, 0xAA, 0, 0, 4, 0x55, 0, 0, 0, 0, 9, 0x9A};
    DecodeBuffer out{};
    ASSERT_TRUE(decode_picture(bank, 0, out).ok);
    EXPECT_EQ((std::array{out[0], out[1], out[2], out[3]}), expand_cell_row(0xAA, 0x9A));
    EXPECT_EQ((std::array{out[28], out[29], out[30], out[31]}), expand_cell_row(0x55, 0x9A));
}

TEST(DecodePicture, ReadsNothingPastTheEndOfTheBankItIsGiven) {
    // Every strict prefix of a good picture lacks a byte the decoder needs, though the bytes that would
    // complete it lie right behind the prefix in memory.
    const Bytes picture = encoded(testing::two_colour_picture(3, 16, 9));
    DecodeBuffer out{};
    // The whole picture has to decode first, or the refusals below could have some other cause
    // than the missing bytes.
    ASSERT_TRUE(decode_picture(std::span(picture), 0, out).ok);
    for (std::size_t length = 0; length < picture.size(); ++length)
        EXPECT_FALSE(decode_picture(std::span(picture).first(length), 0, out).ok) << length;
}

TEST(BankPictureOffset, ReadsTheBigEndianTableAfterTheFirst256Bytes) {
    Bytes bank(300, 0);
    bank[0] = 0x12;  // picture 1
    bank[1] = 0x34;
    bank[254] = 0x00;  // picture 128
    bank[255] = 0x07;
    // Picture n has its entry at byte 2 * (n - 1), counted from the end of the table. The result
    // is not held against the bank's size: 4916 lies far outside these 300 bytes, and it is left
    // to decode_picture to refuse it.
    EXPECT_EQ(bank_picture_offset(bank, 1), std::optional<std::size_t>(256 + 0x1234));
    EXPECT_EQ(bank_picture_offset(bank, 128), std::optional<std::size_t>(256 + 7));
    // A zero entry is a valid offset, the first byte after the table, and does not mean that the
    // picture is absent.
    EXPECT_EQ(bank_picture_offset(bank, 2), std::optional<std::size_t>(256));
    EXPECT_FALSE(bank_picture_offset(bank, 0));
    EXPECT_FALSE(bank_picture_offset(bank, -1));
    EXPECT_FALSE(bank_picture_offset(bank, 129));
    // The whole table must be there, even for picture 1, whose own two bytes are.
    EXPECT_FALSE(bank_picture_offset(std::span(bank).first(255), 1));
}

TEST(LoadPictureBank, ReadsTheChaptersFileOverItsHeaderAndKeepsWhatAShortFileDoesNotReach) {
    testing::TestRig rig;
    Game& g = *rig.game;
    const kit::SourcePicture first = testing::two_colour_picture(2, 8, 1);
    const kit::SourcePicture second = testing::two_colour_picture(4, 24, 2);
    const Bytes file = kit::table_bank_file({encoded(first), encoded(second)});
    rig.data.write("image3.bin", file);
    // Set before the load, because the chapter decides the digit in the file name: image0.bin is
    // asked for, yet image3.bin is opened.
    g.story.chapter = 3;
    g.pictures.buffer.fill(0xEE);

    load_picture_bank(g, "image0.bin");

    EXPECT_EQ(rig.machine.dos.files_opened(), std::vector<std::string>{"image3.bin"});
    const std::size_t body = file.size() - data_file_header_size;
    EXPECT_TRUE(std::equal(file.begin() + data_file_header_size, file.end(), g.pictures.buffer.begin()));
    EXPECT_EQ(g.pictures.buffer[body], 0xEE);
    EXPECT_EQ(g.pictures.buffer.back(), 0xEE);

    // Pictures are numbered from 1, so this is the second one. The lookup works on the buffer as
    // it is because the file's header was left out and the table starts at index 0.
    const auto offset = bank_picture_offset(g.pictures.buffer, 2);
    ASSERT_TRUE(offset);
    ASSERT_TRUE(decode_picture(g.pictures.buffer, *offset, g.screen.decode_buffer).ok);
    EXPECT_EQ(decoded_bytes(g.screen.decode_buffer, 4 * 24 * 4), strip_layout_of(second));
}

}  // namespace
}  // namespace morvantis
