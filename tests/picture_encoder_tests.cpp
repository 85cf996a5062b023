/*
 * Tests the picture encoder for what it refuses, for the exact bytes it writes and for whether the
 * decoder gives the same pixels back. Encoding reduces each row of eight pixels to a mask and a
 * colour byte, then packs the masks and the colours as two separate streams of repeats and
 * literals. A refusal returns an error with a pixel position and no bytes, so callers must look at
 * the error first.
 */
#include <gtest/gtest.h>

#include "game/display/picture_decoder.h"
#include "kit/picture_encoder.h"
#include "support/display_helpers.h"

namespace morvantis {
namespace {

using kit::Bytes;
using kit::PictureError;

TEST(EncodePicture, RefusesWhatThePictureFormatOrTheScreenCannotHold) {
    struct Case {
        kit::SourcePicture picture;
        PictureError error;
        int x = 0, y = 0;
    };
    // Pixels 9 and 14 share the cell row from 8 to 15, which then holds 4, 7 and 1. The error
    // gives the cell's left edge, x = 8, whereas a colour out of range is reported at its own
    // pixel.
    kit::SourcePicture three_colours = kit::make_source_picture(2, 16, 4);
    three_colours.at(9, 5) = 7;
    three_colours.at(14, 5) = 1;
    kit::SourcePicture out_of_range = kit::make_source_picture(1, 8);
    out_of_range.at(3, 2) = 16;
    kit::SourcePicture short_pixels = kit::make_source_picture(1, 8);
    short_pixels.pixels.pop_back();
    // Height has two rules, a multiple of 8 and at most 200: 12 breaks the first, and 208 = 26 * 8
    // only the second.
    const Case cases[] = {
        {kit::make_source_picture(0, 8), PictureError::bad_width},
        {kit::make_source_picture(41, 8), PictureError::bad_width},
        {kit::make_source_picture(1, 0), PictureError::bad_height},
        {kit::make_source_picture(1, 12), PictureError::bad_height},
        {kit::make_source_picture(1, 208), PictureError::bad_height},
        {short_pixels, PictureError::pixel_count},
        {out_of_range, PictureError::colour_out_of_range, 3, 2},
        {three_colours, PictureError::too_many_colours, 8, 5},
    };
    for (const Case& c : cases) {
        const kit::EncodedPicture e = kit::encode_picture(c.picture);
        EXPECT_EQ(e.error, c.error) << kit::describe(c.error);
        EXPECT_EQ(e.error_x, c.x) << kit::describe(c.error);
        EXPECT_EQ(e.error_y, c.y) << kit::describe(c.error);
        EXPECT_TRUE(e.bytes.empty());
    }
}

TEST(EncodePicture, WritesTheSizeBytesAndCodesFlatAreasInFullLengthRuns) {
    // 8000 cell rows of one colour: 31 records of 255 and one of 95 in each stream.
    const kit::EncodedPicture e = kit::encode_picture(kit::make_source_picture(40, 200, 6));
    ASSERT_EQ(e.error, PictureError::none);
    ASSERT_EQ(e.bytes.size(), 3 + 64 + 2 + 64u);
    // The size bytes hold columns - 1 = 39 and rows / 8 - 1 = 24.
    EXPECT_EQ((Bytes(e.bytes.begin(), e.bytes.begin() + 5)), (Bytes{0, 39, 24, 255, 0x00}));
    // Index 65 is 3 + 31 * 2, the last mask record; the two filler bytes follow, and then the
    // colour stream begins.
    EXPECT_EQ((Bytes(e.bytes.begin() + 65, e.bytes.begin() + 73)),
              (Bytes{95, 0x00, 0, 0, 255, 0x36, 255, 0x36}));
    EXPECT_EQ(e.bytes.back(), 0x36);  // colour 6 as both colours: 0 110 0 110
}

TEST(EncodeRuns, ChoosesTheShortestRecords) {
    struct Case {
        const char* what;
        Bytes stream, records;
    };
    // A repeat costs 2 bytes and a literal 2 more than its length. The pairs in the last case
    // therefore stay inside one literal of 9 bytes, since splitting at each pair would take five
    // records of 2, or 10 bytes.
    const Case cases[] = {
        {"nothing", {}, {}},
        {"one byte", {7}, {1, 7}},
        {"a run longer than a record", Bytes(300, 5), {255, 5, 45, 5}},
        {"all different", {1, 2, 3}, {0, 3, 1, 2, 3}},
        {"literal, run, literal", {1, 2, 3, 4, 4, 4, 4, 4, 4, 5, 6, 7}, {0, 3, 1, 2, 3, 6, 4, 0, 3, 5, 6, 7}},
        {"pairs stay in a literal", {1, 2, 2, 3, 4, 4, 5}, {0, 7, 1, 2, 2, 3, 4, 4, 5}},
    };
    for (const Case& c : cases) EXPECT_EQ(kit::encode_runs(c.stream), c.records) << c.what;

    // Neighbouring bytes always differ, so no repeat pays off and the 600 bytes split into
    // literals of 255, 255 and 90, starting at 0, 257 and 514.
    Bytes varied(600);
    for (std::size_t i = 0; i < varied.size(); ++i) varied[i] = std::uint8_t(i * 7);
    const Bytes records = kit::encode_runs(varied);
    ASSERT_EQ(records.size(), 600 + 3 * 2u);
    EXPECT_EQ((Bytes{records[0], records[1]}), (Bytes{0, 255}));
    EXPECT_EQ((Bytes{records[257], records[258]}), (Bytes{0, 255}));
    EXPECT_EQ((Bytes{records[514], records[515]}), (Bytes{0, 90}));
}

TEST(EncodePicture, RoundTripsThroughTheDecoder) {
    // Runs and literals of all lengths: flat bands with busy cells between them.
    kit::SourcePicture picture = testing::two_colour_picture(40, 200, 3);
    // The flat blocks are 64 pixels wide and start on multiples of 8, so they replace whole cell
    // rows and never add a third colour to one.
    for (int y = 20; y < 120; ++y)
        for (int x = 0; x < 320; ++x)
            if ((y / 10 + x / 64) % 3 == 0) picture.at(x, y) = std::uint8_t((y / 10) & 15);
    const kit::EncodedPicture e = kit::encode_picture(picture);
    ASSERT_EQ(e.error, PictureError::none);
    DecodeBuffer out{};
    ASSERT_TRUE(decode_picture(e.bytes, 0, out).ok);
    // The 800 is the size of one decoded column, 200 rows of 4 bytes.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(testing::decoded_pixel(out, 800, x / 8, y, x % 8), picture.at(x, y)) << x << ", " << y;
}

}  // namespace
}  // namespace morvantis
