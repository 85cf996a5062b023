/*
 * Follows a picture from true-colour pixels through the quantiser to source colours, then through
 * the encoder and file builders and back. Source colours are numbers 0 to 15; a palette gives each
 * a distinct RGB value, and that distinctness is what lets a picture written as PNG be quantised
 * back to the same numbers. The format allows two colours in each row of eight pixels, so the test
 * pictures are built around such cell rows. Other tests cover size limits, damaged files and the
 * dithered view on screen.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <set>

#include "game/display/dithered_drawing.h"
#include "kit/picture_files.h"
#include "kit/quantiser.h"
#include "machine/ega.h"
#include "support/test_rig.h"

namespace morvantis::kit {
namespace {

// Pixels hold red, green and blue in the upper 24 bits and alpha in the lowest byte, so a plain
// 0xRRGGBB value is shifted up by eight and made opaque.
host::RgbaImage image_of(int width, int height, std::uint32_t rgb = 0) {
    host::RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(std::size_t(width) * std::size_t(height), rgb << 8 | 0xFF);
    return image;
}
void set_rgb(host::RgbaImage& image, int x, int y, std::uint32_t rgb) {
    image.pixels[std::size_t(y) * std::size_t(image.width) + std::size_t(x)] = rgb << 8 | 0xFF;
}

// Built on first use and then shared by the tests; it belongs to the first built-in dither table,
// so expected colours below hold for that table only.
const SourcePalette& builtin_palette() {
    static const SourcePalette palette = source_palette_for(make_builtin_dither_tables()[0]);
    return palette;
}

TEST(SourcePalette, SourceColoursShowAsTheMeanOfTheirPairEachItsOwn) {
    const SourcePalette& p = builtin_palette();
    // Cyan 00AAAA and light grey AAAAAA average to 55AAAA, channel by channel.
    EXPECT_EQ(p[0], 0x55AAAAu);  // 3 and 7: cyan and light grey
    EXPECT_EQ(p[8], 0x000000u);  // 0 and 0
    EXPECT_EQ(p[15], 0xFFFFFFu);
    // 3 and 14 share the pair 12, 15; the later one is moved by one step of blue.
    EXPECT_EQ(p[3], 0xFFAAAAu);
    // Light red FF5555 and white FFFFFF average to FFAAAA, which source colour 3 already holds,
    // hence the last digit B.
    EXPECT_EQ(p[14], 0xFFAAABu);
    // A set drops duplicates, so a size of 16 proves that no two source colours share a value.
    EXPECT_EQ(std::set<std::uint32_t>(p.begin(), p.end()).size(), 16u);
}

TEST(SourcePalette, AnAuthorsPaletteGivesEverySourceColourItsValue) {
    std::string source = "# my colours\n";
    for (int s = 0; s < 15; ++s) source += std::to_string(s) + ": " + std::to_string(s * 16) + " 0 255\n";
    auto missing = parse_source_palette(source, "c.txt");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.problem().describe(), "c.txt:16:1: the palette gives no colour for source colour 15");

    auto palette = parse_source_palette(source + "15: 0x123456\n", "c.txt");
    ASSERT_TRUE(palette.ok()) << palette.problem().describe();
    // Colour 2 was written as 32 0 255, which is 20 00 FF in hexadecimal; the line added for
    // colour 15 uses the single-number form instead.
    EXPECT_EQ(palette.value()[2], 0x2000FFu);
    EXPECT_EQ(palette.value()[15], 0x123456u);

    auto twice = parse_source_palette("3: 1 2 3\n3: 4 5 6\n", "c.txt");
    ASSERT_FALSE(twice.ok());
    EXPECT_EQ(twice.problem().describe(), "c.txt:2:1: source colour 3 is already given on line 1");
    EXPECT_FALSE(parse_source_palette("3: 1 2 300\n", "c.txt").ok());
}

TEST(Quantiser, MoreThanTwoColoursInACellRowComeOutAsCloseAsTwoCanBe) {
    const SourcePalette& p = builtin_palette();
    host::RgbaImage image = image_of(8, 8, p[8]);
    // Row 0: five black pixels, two white, one nearly white: black and white, the last one white.
    for (const int x : {1, 4}) set_rgb(image, x, 0, p[15]);
    // This value is not in the palette. White is far nearer to it than black, so pixel 6 is
    // expected as 15 although it differs from pixels 1 and 4.
    set_rgb(image, 6, 0, 0xF0F0F0);
    // Row 1: four colours; the pair kept must leave the least distance in total.
    set_rgb(image, 0, 1, p[15]);
    set_rgb(image, 1, 1, p[4]);
    set_rgb(image, 2, 1, p[4]);
    // Pixels 4 to 7 keep the black fill, which makes the fourth colour of this row. Which pair
    // wins is not written down here; the exhaustive search below decides it.
    set_rgb(image, 3, 1, p[10]);
    auto picture = quantise_picture(image, p, "x.png");
    ASSERT_TRUE(picture.ok()) << picture.problem().describe();
    const std::vector<std::uint8_t> row0(picture.value().pixels.begin(), picture.value().pixels.begin() + 8);
    EXPECT_EQ(row0, (std::vector<std::uint8_t>{8, 15, 8, 8, 15, 8, 15, 8}));

    // Every cell row of a random picture holds at most two colours, and no other pair of source
    // colours would have come closer to the original.
    host::RgbaImage noise = image_of(64, 16);
    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (auto& px : noise.pixels) px = (random() & 0xFFFFFF00u) | 0xFF;
    for (const host::RgbaImage* in : {&image, &noise}) {
        auto out = quantise_picture(*in, p, "x.png");
        ASSERT_TRUE(out.ok());
        for (int y = 0; y < in->height; ++y)
            for (int x0 = 0; x0 < in->width; x0 += 8) {
                // Collects the colours the quantiser used in this cell row and adds up their
                // distance from the original pixels; the shift by eight drops alpha before
                // comparing.
                std::set<int> used;
                std::uint64_t cost = 0;
                for (int i = 0; i < 8; ++i) {
                    const std::uint8_t s = out.value().at(x0 + i, y);
                    used.insert(s);
                    cost += colour_distance(in->pixels[std::size_t(y * in->width + x0 + i)] >> 8, p[s]);
                }
                EXPECT_LE(used.size(), 2u);
                std::uint64_t best = std::numeric_limits<std::uint64_t>::max();
                // Tries all 256 ordered pairs, including a == b for a single colour, and lets each
                // pixel take the nearer of the two. Only the total is compared with the
                // quantiser's, so a different pair with an equal total also passes.
                for (std::size_t a = 0; a < 16; ++a)
                    for (std::size_t b = 0; b < 16; ++b) {
                        std::uint64_t c = 0;
                        for (int i = 0; i < 8; ++i) {
                            const std::uint32_t rgb = in->pixels[std::size_t(y * in->width + x0 + i)] >> 8;
                            c += std::min(colour_distance(rgb, p[a]), colour_distance(rgb, p[b]));
                        }
                        best = std::min(best, c);
                    }
                EXPECT_EQ(cost, best) << "cell row at " << x0 << "," << y;
            }
    }
}

TEST(Quantiser, SizesOutsideTheFormatAreErrorsThatSaySo) {
    // 328 and 208 are multiples of 8 (41 and 26 cells), so they get past the first rule and can
    // fail only on the screen size.
    const struct {
        int width, height;
        std::string problem;
    } cases[] = {
        {12, 8, "x.png: the picture is 12 x 8 pixels; width and height must be multiples of 8"},
        {8, 20, "x.png: the picture is 8 x 20 pixels; width and height must be multiples of 8"},
        {328, 8, "x.png: the picture is 328 x 8 pixels, larger than the screen's 320 x 200"},
        {8, 208, "x.png: the picture is 8 x 208 pixels, larger than the screen's 320 x 200"},
    };
    for (const auto& c : cases) {
        auto picture = quantise_picture(image_of(c.width, c.height), builtin_palette(), "x.png");
        ASSERT_FALSE(picture.ok());
        EXPECT_EQ(picture.problem().describe().substr(0, c.problem.size()), c.problem);
    }
    // Exactly 320 x 200 is still accepted: the limit is inclusive.
    EXPECT_TRUE(quantise_picture(image_of(320, 200), builtin_palette(), "x.png").ok());
}

// Columns are cells of eight pixels, while rows are single pixel rows. Colour b goes wherever x %
// 3 equals y % 3, which happens at least twice in any eight neighbouring pixels, so each cell row
// holds a and b and stays within the two-colour rule.
SourcePicture stripes(int columns, int rows, std::uint8_t a, std::uint8_t b) {
    SourcePicture p = make_source_picture(columns, rows, a);
    for (int y = 0; y < rows; ++y)
        for (int x = (y % 3); x < 8 * columns; x += 3) p.at(x, y) = b;
    return p;
}

TEST(PictureFiles, PicturesComeBackThroughPngAndTheEnginesDecoderUnchanged) {
    testing::TempDir dir;
    const SourcePicture title = stripes(40, 200, 14, 3);  // 3 and 14 look alike yet must stay apart
    auto encoded = encode_source_picture(title, "title");
    ASSERT_TRUE(encoded.ok());
    auto file = build_single_picture_file(encoded.value(), "garde0.bin");
    ASSERT_TRUE(file.ok());
    auto decoded = read_single_picture_file(file.value(), "garde0.bin");
    ASSERT_TRUE(decoded.ok()) << decoded.problem().describe();
    EXPECT_EQ(decoded.value().pixels, title.pixels);

    // The PNG carries only RGB values, so getting the numbers back relies on the one step of blue
    // between colours 3 and 14: each pixel then matches its own colour at distance zero.
    std::string error;
    ASSERT_TRUE(write_source_png(dir.file("t.png"), decoded.value(), builtin_palette(), error)) << error;
    host::RgbaImage png;
    ASSERT_TRUE(host::read_png_rgba(dir.file("t.png"), png, error)) << error;
    auto again = quantise_picture(png, builtin_palette(), "t.png");
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.value().pixels, title.pixels);

    // A bank of pictures of different sizes: every one read back by its number.
    const std::vector<SourcePicture> pictures = {stripes(40, 144, 1, 2), stripes(40, 56, 9, 0),
                                                 stripes(1, 8, 5, 6), stripes(7, 64, 15, 13)};
    std::vector<Bytes> encoded_pictures;
    // The order of this list gives the pictures their numbers, counted from 1 in messages and from
    // 0 in the vector read back.
    for (const SourcePicture& p : pictures) encoded_pictures.push_back(encode_source_picture(p, "p").value());
    auto bank = build_bank_file(encoded_pictures, "image1.bin");
    ASSERT_TRUE(bank.ok());
    auto read = read_bank_file(bank.value(), "image1.bin");
    ASSERT_TRUE(read.ok()) << read.problem().describe();
    ASSERT_EQ(read.value().size(), pictures.size());
    for (std::size_t n = 0; n < pictures.size(); ++n) {
        EXPECT_EQ(read.value()[n].columns, pictures[n].columns);
        EXPECT_EQ(read.value()[n].pixels, pictures[n].pixels) << "picture " << n + 1;
    }
}

// Every cell row its own two colours and mask: about 16,000 bytes of picture.
SourcePicture busy_picture() {
    SourcePicture p = make_source_picture(40, 200);
    std::mt19937 random(11);
    for (int y = 0; y < 200; ++y)
        for (int x0 = 0; x0 < 320; x0 += 8) {
            // The two colours may turn out equal, which the format allows as well. A picture has
            // 40 * 200 = 8000 cell rows; eight mask bits and two four-bit colours make two bytes
            // for each.
            const auto a = std::uint8_t(random() % 16), b = std::uint8_t(random() % 16);
            for (int i = 0; i < 8; ++i) p.at(x0 + i, y) = (random() & 1) ? a : b;
        }
    return p;
}

TEST(PictureFiles, FilesTheGameCouldNotLoadOrDecodeAreRefused) {
    const Bytes big = encode_source_picture(busy_picture(), "p").value();
    ASSERT_TRUE(build_single_picture_file(big, "garde0.bin").ok());
    // The same picture was just accepted in a file of its own, so it is the combined size of the
    // two that is refused.
    auto too_big = build_bank_file({big, big}, "image1.bin");
    ASSERT_FALSE(too_big.ok());
    EXPECT_NE(too_big.problem().text.find("pictures 1 to 2 take"), std::string::npos)
        << too_big.problem().text;
    EXPECT_FALSE(build_bank_file(std::vector<Bytes>(129, Bytes{0, 0, 0}), "b.bin").ok());

    Bytes bank = build_bank_file({encode_source_picture(stripes(2, 8, 1, 2), "p").value()}, "b.bin").value();
    bank.resize(bank.size() - 4);  // the colour stream ends early
    // Picture 1 starts at byte 5 + 256 = 261. The error names that start, not the place where the
    // bytes run out.
    auto cut = read_bank_file(bank, "b.bin");
    ASSERT_FALSE(cut.ok());
    EXPECT_EQ(cut.problem().describe().substr(0, 53),
              "b.bin: byte 261: picture 1 does not decode: its run-l");
    // The width is stored as one less than the number of columns, so 50 means 51. The bank is
    // still cut short, yet the size is what gets reported: it is checked before the picture is
    // decoded.
    bank[5 + 256 + 1] = 50;  // 51 cell columns
    EXPECT_EQ(read_bank_file(bank, "b.bin").problem().text,
              "picture 1 claims 51 cell columns by 8 rows, larger than the screen");
    EXPECT_FALSE(read_single_picture_file(Bytes{1, 2, 3, 4}, "f.bin").ok());
}

TEST(PictureFiles, TheScreenViewIsTheDitheringOfTheGame) {
    // Source colour 0 of the first built-in table is the pair 3, 7: a checkerboard that swaps with
    // each screen row; colour 8 (0, 0) is solid.
    SourcePicture p = make_source_picture(1, 8, 0);
    for (int x = 4; x < 8; ++x) p.at(x, 1) = 8;
    // Each source pixel becomes two screen pixels side by side, so one cell column of 8 pixels is
    // 16 wide in the view.
    const std::vector<std::uint8_t> view = screen_view(p, make_builtin_dither_tables()[0]);
    ASSERT_EQ(view.size(), 16u * 8u);
    EXPECT_EQ(std::vector<std::uint8_t>(view.begin(), view.begin() + 4),
              (std::vector<std::uint8_t>{3, 7, 3, 7}));
    // Elements 16 to 31 are screen row 1. Its first four source pixels give the pair swapped, 7
    // then 3, and the four set to colour 8 give eight zeros.
    EXPECT_EQ(std::vector<std::uint8_t>(view.begin() + 16, view.begin() + 32),
              (std::vector<std::uint8_t>{7, 3, 7, 3, 7, 3, 7, 3, 0, 0, 0, 0, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace morvantis::kit
