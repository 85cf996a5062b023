/*
 * Reduces a full-colour picture to 16 source colours, one cell row of 8 x 1 pixels at a time. The
 * palette comes first, either worked out from a dithering table or read from text, and the picture
 * is then matched against it. Each row stands alone: no error is carried to its neighbours. A row
 * already drawn in at most two palette colours is copied by number; any other goes through a
 * search over colour pairs. Bad input comes back as a problem in the Result, with no partial
 * palette or picture.
 */
#include "kit/quantiser.h"

#include <algorithm>
#include <limits>

#include "kit/source_tokens.h"
#include "machine/ega.h"

namespace morvantis::kit {

namespace {

constexpr int max_width = 320;
constexpr int max_height = 200;
constexpr int cell_width = 8;
constexpr int colours = 16;

int red(std::uint32_t c) {
    return int((c >> 16) & 0xFF);
}
int green(std::uint32_t c) {
    return int((c >> 8) & 0xFF);
}
int blue(std::uint32_t c) {
    return int(c & 0xFF);
}

}  // namespace

// Rounds each channel to the nearest value: white at alpha 128 gives (255 x 128 + 127) / 255 =
// 128, so 0x808080. Alpha 0 gives black whatever the colour. The early return for alpha 255 saves
// the arithmetic and yields the same value.
std::uint32_t opaque_rgb(std::uint32_t rgba) {
    const std::uint32_t alpha = rgba & 0xFF;
    if (alpha == 0xFF) return rgba >> 8;
    const auto over_black = [&](std::uint32_t channel) { return (channel * alpha + 127) / 255; };
    return over_black((rgba >> 24) & 0xFF) << 16 | over_black((rgba >> 16) & 0xFF) << 8 |
           over_black((rgba >> 8) & 0xFF);
}

// Squares the signed channel differences, so the order of the two colours does not matter. The
// weights sum to 9, which makes black against white the largest distance: 9 x 255 x 255 = 585,225.
// The pair search counts on this bound to add up eight pixels in 32 bits.
std::uint32_t colour_distance(std::uint32_t a, std::uint32_t b) {
    // Green counts most and blue least, as the eye weighs them.
    const int dr = red(a) - red(b);
    const int dg = green(a) - green(b);
    const int db = blue(a) - blue(b);
    return std::uint32_t(2 * dr * dr + 4 * dg * dg + 3 * db * db);
}

SourcePalette source_palette_for(const DitherTable& table) {
    SourcePalette palette{};
    for (std::size_t s = 0; s < palette.size(); ++s) {
        const std::uint32_t first = machine::ega_palette_rgb[table[s][0] >> 4];
        const std::uint32_t second = machine::ega_palette_rgb[table[s][1] >> 4];
        const auto mean = [](int x, int y) { return std::uint32_t((x + y + 1) / 2); };
        std::uint32_t rgb = mean(red(first), red(second)) << 16 | mean(green(first), green(second)) << 8 |
                            mean(blue(first), blue(second));
        // Looks only at the entries already filled. The later ones still hold 0 and would make
        // black look taken.
        const auto taken = [&](std::uint32_t c) {
            return std::find(palette.begin(), palette.begin() + long(s), c) != palette.begin() + long(s);
        };
        // The step is added to the blue already moved, so 170 goes to 171 and, if that is taken
        // too, to 173. Where the sum would pass 255 the step is subtracted instead: 255 goes to
        // 254.
        for (int step = 1; taken(rgb); ++step) {
            const int b = blue(rgb);
            const int moved = b + step <= 255 ? b + step : b - step;
            rgb = (rgb & 0xFFFF00) | std::uint32_t(moved);
        }
        palette[s] = rgb;
    }
    return palette;
}

Result<SourcePalette> parse_source_palette(std::string_view source, const std::string& file) {
    auto lines = tokenize(source, file);
    if (!lines.ok()) return lines.problem();
    SourcePalette palette{};
    // The line that gave each colour, for the message about a repeat. Line numbers start at 1, so
    // 0 means not given yet.
    std::array<int, colours> given_on{};
    int last_line = 1;
    for (const TokenLine& line : lines.value()) {
        last_line = line.number;
        TokenCursor c(line, file);
        auto s = c.expect_number(0, colours - 1, "a source colour");
        if (!s.ok()) return s.problem();
        if (given_on[std::size_t(s.value())] != 0)
            return c.problem_at(line.tokens[0], "source colour " + std::to_string(s.value()) +
                                                    " is already given on line " +
                                                    std::to_string(given_on[std::size_t(s.value())]));
        if (auto colon = c.expect(":"); !colon.ok()) return colon.problem();
        std::uint32_t rgb = 0;
        // Only a token of eight characters is read as a whole colour; a shorter hex number such as
        // 0xFF counts as the red of three values.
        if (const Token* t = c.peek(); t != nullptr && t->text.size() == 8 && t->text.substr(0, 2) == "0x") {
            auto v = c.expect_number(0, 0xFFFFFF, "a colour 0xRRGGBB");
            if (!v.ok()) return v.problem();
            rgb = std::uint32_t(v.value());
        } else {
            for (int k = 0; k < 3; ++k) {
                auto v = c.expect_number(0, 255, k == 0 ? "red" : k == 1 ? "green" : "blue");
                if (!v.ok()) return v.problem();
                // Red ends up on top: 255 128 0 goes through 0xFF and 0xFF80 to 0xFF8000.
                rgb = rgb << 8 | std::uint32_t(v.value());
            }
        }
        if (auto end = c.expect_end(); !end.ok()) return end.problem();
        palette[std::size_t(s.value())] = rgb;
        given_on[std::size_t(s.value())] = line.number;
    }
    for (int s = 0; s < colours; ++s)
        if (given_on[std::size_t(s)] == 0)
            return source_problem(file, last_line, 1,
                                  "the palette gives no colour for source colour " + std::to_string(s));
    return palette;
}

Result<SourcePicture> quantise_picture(const host::RgbaImage& image, const SourcePalette& palette,
                                       const std::string& file) {
    const std::string size = std::to_string(image.width) + " x " + std::to_string(image.height);
    // This must come before the sizes are turned unsigned below. Whole cells also let the inner
    // loops run over eight pixels without a bounds test.
    if (image.width <= 0 || image.height <= 0 || image.width % cell_width != 0 || image.height % 8 != 0)
        return file_problem(
            file, "the picture is " + size +
                      " pixels; width and height must be multiples of 8 (cells of 8 x 1, bands of 8 rows)");
    if (image.width > max_width || image.height > max_height)
        return file_problem(file, "the picture is " + size + " pixels, larger than the screen's 320 x 200");

    SourcePicture picture = make_source_picture(image.width / cell_width, image.height);
    const std::size_t width = std::size_t(image.width);
    for (std::size_t y = 0; y < std::size_t(image.height); ++y) {
        for (std::size_t x0 = 0; x0 < width; x0 += cell_width) {
            std::array<std::uint32_t, cell_width> rgb{};
            for (std::size_t i = 0; i < cell_width; ++i)
                rgb[i] = opaque_rgb(image.pixels[y * width + x0 + i]);

            // Pictures drawn in the palette's own colours need no search.
            std::array<int, cell_width> exact{};
            // The palette numbers met so far in this row, -1 for none. A third colour, or one
            // outside the palette, ends the test and sends the row to the search.
            int first = -1, second = -1;
            bool simple = true;
            for (std::size_t i = 0; i < cell_width && simple; ++i) {
                // When two palette entries share an RGB value, the lower number is found.
                const auto found = std::find(palette.begin(), palette.end(), rgb[i]);
                exact[i] = found == palette.end() ? -1 : int(found - palette.begin());
                if (exact[i] < 0)
                    simple = false;
                else if (first < 0 || exact[i] == first)
                    first = exact[i];
                else if (second < 0 || exact[i] == second)
                    second = exact[i];
                else
                    simple = false;
            }
            std::uint8_t* out = picture.pixels.data() + y * width + x0;
            if (simple) {
                for (std::size_t i = 0; i < cell_width; ++i) out[i] = std::uint8_t(exact[i]);
                continue;
            }

            // distance[c][i]: pixel i from source colour c; laid out by colour so that the pair search
            // runs over the eight pixels of two colours side by side.
            std::array<std::array<std::uint32_t, cell_width>, colours> distance{};
            for (std::size_t c = 0; c < colours; ++c)
                for (std::size_t i = 0; i < cell_width; ++i)
                    distance[c][i] = colour_distance(rgb[i], palette[c]);
            std::uint32_t best = std::numeric_limits<std::uint32_t>::max();
            std::size_t best_a = 0, best_b = 0;
            // Starting b at a gives 16 x 17 / 2 = 136 pairs, among them each colour with itself.
            // The strict comparison below keeps the earliest of equally good pairs.
            for (std::size_t a = 0; a < colours; ++a)
                for (std::size_t b = a; b < colours; ++b) {
                    std::uint32_t cost = 0;  // at most 8 x 585,225: no overflow
                    for (std::size_t i = 0; i < cell_width; ++i)
                        cost += std::min(distance[a][i], distance[b][i]);
                    if (cost < best) {
                        best = cost;
                        best_a = a;
                        best_b = b;
                    }
                }
            // Equal distances go to best_a, the lower number of the two.
            for (std::size_t i = 0; i < cell_width; ++i)
                out[i] = std::uint8_t(distance[best_b][i] < distance[best_a][i] ? best_b : best_a);
        }
    }
    return picture;
}

}  // namespace morvantis::kit
