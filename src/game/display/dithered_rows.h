#pragma once
// The inner loop of every picture drawn: cell rows of the DecodeBuffer's strips turned into plane bytes
// through a prepared dithering table, by the path the processor does best (chosen at run time, or
// forced with MORVANTIS_DRAW_PATH=scalar|ssse3|avx2 for a comparison).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "game/record/display_state.h"

namespace morvantis {

void make_dither_lookups(DitherLookups& lookups, const DitherTable& table);

bool draw_path_supported(DrawPath path);
DrawPath best_draw_path();
std::optional<DrawPath> draw_path_named(std::string_view name);
std::string_view draw_path_name(DrawPath path);
// MORVANTIS_DRAW_PATH when it names a path this processor has, otherwise the best path.
DrawPath draw_path_from_environment();

// Where a conversion writes: plane p's byte of cell column j on converted row r is
// planes[p][r * row_stride + 2 * j] and the one after it.
struct PlaneRows {
    std::array<std::uint8_t*, 4> planes{};
    std::size_t row_stride = 0;
};

// Converts `rows` cell rows of `columns` strips, `strip_bytes` apart, starting at `cells` (row 0 of
// strip 0); row r lies on a screen row of parity (first_parity + r) & 1. A path the processor lacks
// falls back to the best one it has.
void convert_cell_rows(const DitherLookups& lookups, DrawPath path, const std::uint8_t* cells,
                       std::size_t strip_bytes, int columns, int rows, int first_parity,
                       const PlaneRows& out);

}  // namespace morvantis
