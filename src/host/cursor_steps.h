#pragma once
// The keys that step the game's pointer one cell: the cursor keys and, for the diagonals, Home, PgUp,
// End and PgDn.
#include <array>
#include <cstddef>

#include "host/pc_keyboard.h"

namespace morvantis::host {

// By row (up, none, down) and column (left, none, right) of the step.
inline constexpr std::array<std::array<PcKey, 3>, 3> cursor_step_keys = {{
    {pc_keys::home, pc_keys::up, pc_keys::page_up},
    {pc_keys::left, PcKey{}, pc_keys::right},
    {pc_keys::end, pc_keys::down, pc_keys::page_down},
}};

// `vertical` and `horizontal` are each -1 (up, left), 0 or 1 (down, right); not both 0.
constexpr const PcKey& cursor_step_key(int vertical, int horizontal) {
    return cursor_step_keys[std::size_t(vertical + 1)][std::size_t(horizontal + 1)];
}

inline KeyBytes cursor_step(int vertical, int horizontal) {
    return cursor_step_key(vertical, horizontal).bytes();
}

}  // namespace morvantis::host
