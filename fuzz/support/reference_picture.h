#pragma once
// A second, deliberately plain reading of the picture format and of dithered drawing, byte by byte as
// the format describes them, for the fuzz targets to compare the engine's fast paths with.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "game/record/display_state.h"

namespace morvantis::fuzz {

struct ReferencePicture {
    int columns = 0;                   // W, cell columns
    int rows = 0;                      // H, pixel rows
    std::vector<std::uint8_t> strips;  // W x H x 4 bytes in the DecodeBuffer's strip layout
};

// The picture at `offset` of `bank`, or nullopt when it does not fit: its header or a byte any of its
// two run-length readers takes lies outside `bank`, its mask records do not add up to exactly W x H,
// or it is wider than 40 cell columns, taller than 200 rows or larger than the DecodeBuffer.
std::optional<ReferencePicture> reference_decode(std::span<const std::uint8_t> bank, std::size_t offset);

// The screen colour of source colour `source` at screen pixel column `x` (0-639) of screen row `y`.
std::uint8_t reference_dithered_colour(const DitherTable& table, std::uint8_t source, int x, int y);

}  // namespace morvantis::fuzz
