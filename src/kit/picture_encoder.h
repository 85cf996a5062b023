#pragma once
// The picture encoder: from a picture in source colours to the bytes of the engine's picture format,
// ready for kit::table_bank_file or kit::single_picture_file.
//
// A source picture is 8 x W source pixels across (W cell columns) and H pixel rows down, each pixel a
// source colour 0-15; every 8-pixel cell row may hold at most two colours. The encoder takes pictures
// the engine draws: W from 1 to 40, H from 8 to 200 in steps of 8.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "kit/data_file_writers.h"

namespace morvantis::kit {

struct SourcePicture {
    int columns = 0;                   // W, cell columns of 8 source pixels
    int rows = 0;                      // H, pixel rows
    std::vector<std::uint8_t> pixels;  // (8 x columns) x rows source colours, row after row

    int width_pixels() const { return 8 * columns; }
    std::uint8_t& at(int x, int y) {
        return pixels[std::size_t(y) * std::size_t(width_pixels()) + std::size_t(x)];
    }
    std::uint8_t at(int x, int y) const {
        return pixels[std::size_t(y) * std::size_t(width_pixels()) + std::size_t(x)];
    }
};

// A picture of the given size, every pixel `colour`.
SourcePicture make_source_picture(int columns, int rows, std::uint8_t colour = 0);

enum class PictureError : std::uint8_t {
    none,
    bad_width,    // columns not 1-40
    bad_height,   // rows not 8-200 or not a multiple of 8
    pixel_count,  // pixels.size() is not 8 x columns x rows
    colour_out_of_range,
    too_many_colours,  // a cell row with three or more colours
};
const char* describe(PictureError error);

struct EncodedPicture {
    PictureError error = PictureError::none;
    int error_x = 0;  // the first offending pixel (colour errors) or cell row start (too many colours)
    int error_y = 0;
    Bytes bytes;  // empty unless error is none
};

// Byte 0 (0), W - 1, H / 8 - 1, the mask stream, two filler bytes (0), the colour stream. A cell row of
// one colour gets mask 0 with that colour as both colours; one of two colours gets the lower colour
// number as colour0 (mask bit 0) and the higher as colour1, so that flat areas make long runs.
EncodedPicture encode_picture(const SourcePicture& picture);

// The colour byte that holds colour0 and colour1 (each 0-15) of a cell row.
std::uint8_t pack_colours(std::uint8_t colour0, std::uint8_t colour1);

// The run-length records of a stream, as short as the format allows: repeat records (count 1-255,
// value) and literal records (0, length 1-255, the bytes).
Bytes encode_runs(std::span<const std::uint8_t> stream);

}  // namespace morvantis::kit
