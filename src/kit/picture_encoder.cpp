/*
 * Compresses a picture of at most two colours per cell row into the engine's format.
 * encode_picture first checks the size, then reduces each group of 8 pixels to a mask byte and a
 * colour byte, gathered in two separate streams. encode_runs shortens the streams independently,
 * and the results are joined behind a three-byte header. A problem stops the work at once and
 * comes back as an error code with a position and no bytes, which describe can put into words.
 */
#include "kit/picture_encoder.h"

#include <algorithm>
#include <limits>

namespace morvantis::kit {

namespace {

constexpr int max_columns = 40;
constexpr int max_rows = 200;
constexpr std::size_t max_record = 255;

EncodedPicture failure(PictureError error, int x = 0, int y = 0) {
    return EncodedPicture{error, x, y, {}};
}

}  // namespace

// A size of zero or less leaves the pixels empty, which also keeps a negative number from becoming
// a huge unsigned count.
SourcePicture make_source_picture(int columns, int rows, std::uint8_t colour) {
    SourcePicture picture;
    picture.columns = columns;
    picture.rows = rows;
    if (columns > 0 && rows > 0) picture.pixels.assign(std::size_t(8 * columns) * std::size_t(rows), colour);
    return picture;
}

const char* describe(PictureError error) {
    switch (error) {
        case PictureError::none:
            return "no error";
        case PictureError::bad_width:
            return "the width must be 1 to 40 cell columns (8 to 320 pixels)";
        case PictureError::bad_height:
            return "the height must be 8 to 200 rows, a multiple of 8";
        case PictureError::pixel_count:
            return "the pixel count does not match the size";
        case PictureError::colour_out_of_range:
            return "a pixel's colour is not 0 to 15";
        case PictureError::too_many_colours:
            return "an 8-pixel cell row holds more than two colours";
    }
    // Reached only by a value outside the enumeration, since the named ones return above.
    return "unknown error";
}

// Colour1 sits whole in bits 3 to 6, while colour0 is split: its low three bits at the bottom and
// its bit 3 in bit 7. For colours 9 and 14 that is 128 + 112 + 1 = 241.
std::uint8_t pack_colours(std::uint8_t colour0, std::uint8_t colour1) {
    return std::uint8_t(((colour0 & 8) << 4) | ((colour1 & 15) << 3) | (colour0 & 7));
}

Bytes encode_runs(std::span<const std::uint8_t> stream) {
    // Shortest coding by dynamic programming over the suffixes: from each position, either a repeat
    // record over part of the run that starts there, or a literal record of up to 255 bytes. Among
    // codings of the same length a repeat record wins over a literal one, and a longer over a shorter.
    const std::size_t n = stream.size();
    // The extra entry at n stands for the empty remainder, which costs nothing; it also gives an
    // empty stream a valid cost[0].
    std::vector<std::size_t> run(n + 1, 0), cost(n + 1, 0), length(n + 1, 0);
    std::vector<bool> repeat(n + 1, false);
    // Runs from the end because the cost at i needs the costs after it. For 5 5 5 7 the last byte
    // costs 2 and the whole 4, giving the records 3 5 and 1 7; for 1 2 3 one literal of 5 bytes
    // beats three repeats of 6.
    for (std::size_t i = n; i-- > 0;) {
        run[i] = (i + 1 < n && stream[i] == stream[i + 1]) ? run[i + 1] + 1 : 1;
        std::size_t best = std::numeric_limits<std::size_t>::max();
        // Ties are settled by the loop order: lengths fall and only a strictly lower cost replaces
        // the best, so the longer record stays, and a literal must beat the repeats tried first.
        for (std::size_t l = std::min(run[i], max_record); l >= 1; --l)
            if (2 + cost[i + l] < best) {
                best = 2 + cost[i + l];
                length[i] = l;
                repeat[i] = true;
            }
        for (std::size_t l = std::min(n - i, max_record); l >= 1; --l)
            if (2 + l + cost[i + l] < best) {
                best = 2 + l + cost[i + l];
                length[i] = l;
                repeat[i] = false;
            }
        cost[i] = best;
    }
    Bytes out;
    out.reserve(cost[0]);
    // Follows the chosen records from the front. The chosen length is at least 1, so the loop
    // always advances, and the output is exactly cost[0] bytes long.
    for (std::size_t i = 0; i < n; i += length[i]) {
        if (repeat[i]) {
            out.push_back(std::uint8_t(length[i]));
            out.push_back(stream[i]);
        } else {
            out.push_back(0);
            out.push_back(std::uint8_t(length[i]));
            out.insert(out.end(), stream.begin() + std::ptrdiff_t(i),
                       stream.begin() + std::ptrdiff_t(i + length[i]));
        }
    }
    return out;
}

EncodedPicture encode_picture(const SourcePicture& picture) {
    const int w = picture.columns, h = picture.rows;
    // The size checks must come before the pixels are read, because at() does not check its
    // bounds.
    if (w < 1 || w > max_columns) return failure(PictureError::bad_width);
    if (h < 8 || h > max_rows || h % 8 != 0) return failure(PictureError::bad_height);
    if (picture.pixels.size() != std::size_t(8 * w) * std::size_t(h))
        return failure(PictureError::pixel_count);

    // The streams run column by column, each column from the top.
    Bytes masks, colours;
    masks.reserve(std::size_t(w * h));
    colours.reserve(std::size_t(w * h));
    for (int column = 0; column < w; ++column)
        for (int y = 0; y < h; ++y) {
            const int x0 = 8 * column;
            // 0xFF means no colour seen yet; it cannot clash with a pixel, since values above 15
            // are refused before the comparison.
            std::uint8_t low = 0xFF, high = 0xFF;
            for (int i = 0; i < 8; ++i) {
                const std::uint8_t c = picture.at(x0 + i, y);
                if (c > 15) return failure(PictureError::colour_out_of_range, x0 + i, y);
                if (low == 0xFF || c == low)
                    low = c;
                else if (high == 0xFF || c == high)
                    high = c;
                else
                    return failure(PictureError::too_many_colours, x0, y);
            }
            if (high == 0xFF) high = low;
            // Until here low is merely the first colour met. Pixels 4 4 4 4 1 1 1 1 become low 1
            // and high 4 after the swap, with mask 0xF0 and colour byte 33.
            if (high < low) std::swap(low, high);
            std::uint8_t mask = 0;
            if (high != low)
                for (int i = 0; i < 8; ++i)
                    if (picture.at(x0 + i, y) == high) mask = std::uint8_t(mask | (0x80 >> i));
            masks.push_back(mask);
            colours.push_back(pack_colours(low, high));
        }

    EncodedPicture result;
    // Both sizes are stored less one, the height in units of 8 rows: 320 x 200 pixels gives 0, 39,
    // 24.
    result.bytes = {0, std::uint8_t(w - 1), std::uint8_t(h / 8 - 1)};
    const Bytes mask_records = encode_runs(masks);
    const Bytes colour_records = encode_runs(colours);
    result.bytes.insert(result.bytes.end(), mask_records.begin(), mask_records.end());
    result.bytes.push_back(0);
    result.bytes.push_back(0);
    result.bytes.insert(result.bytes.end(), colour_records.begin(), colour_records.end());
    return result;
}

}  // namespace morvantis::kit
