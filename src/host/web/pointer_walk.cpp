/*
 * Turns a pixel into a cell by division, and a cell into a list of two-byte keys. Both functions
 * clamp to the same bounds, so the walk's repeat counts cannot go negative.
 */
#include "host/web/pointer_walk.h"

#include <algorithm>

namespace morvantis::host {

namespace {

constexpr int first_row = 1, last_row = 23;
constexpr int first_column = 1, last_column = 38;
constexpr int cell_width_pixels = 16, cell_height_pixels = 8;

constexpr KeyBytes extended(std::uint8_t scan) {
    return KeyBytes{{0, scan}, 2};
}
constexpr KeyBytes home = extended(0x47), page_down = extended(0x51), down = extended(0x50),
                   right = extended(0x4D);

}  // namespace

PointerCellTarget pointer_cell_at(int pixel_x, int pixel_y) {
    return PointerCellTarget{std::clamp(pixel_y / cell_height_pixels, first_row, last_row),
                             std::clamp(pixel_x / cell_width_pixels, first_column, last_column)};
}

std::vector<KeyBytes> walk_pointer_to(PointerCellTarget target) {
    const int row = std::clamp(target.row, first_row, last_row);
    const int column = std::clamp(target.column, first_column, last_column);
    // The longer axis sets the count: 38 - 1 = 37 Homes.
    std::vector<KeyBytes> keys(std::size_t(std::max(last_row - first_row, last_column - first_column)), home);
    // Page Down covers both axes at once, and the rest is straight. For row 5, column 10: 4 Page
    // Downs, no Downs, 5 Rights.
    const int diagonal = std::min(row - first_row, column - first_column);
    keys.insert(keys.end(), std::size_t(diagonal), page_down);
    keys.insert(keys.end(), std::size_t(row - first_row - diagonal), down);
    keys.insert(keys.end(), std::size_t(column - first_column - diagonal), right);
    return keys;
}

}  // namespace morvantis::host
