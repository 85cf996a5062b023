#pragma once
// The keys that step the game's pointer one cell: the cursor keys and, for the diagonals, Home, PgUp,
// End and PgDn, as the 0 and scan code the keyboard gives for each.
#include <array>
#include <cstdint>

#include "host/key_mapping.h"

namespace morvantis::host {

// `vertical` and `horizontal` are each -1 (up, left), 0 or 1 (down, right); not both 0.
inline KeyBytes cursor_step(int vertical, int horizontal) {
    constexpr std::array<std::array<std::uint8_t, 3>, 3> scan_codes = {{
        {0x47, 0x48, 0x49},  // Home, Up, PgUp
        {0x4B, 0x00, 0x4D},  // Left, -, Right
        {0x4F, 0x50, 0x51},  // End, Down, PgDn
    }};
    return KeyBytes{{0x00, scan_codes[std::size_t(vertical + 1)][std::size_t(horizontal + 1)]}, 2};
}

}  // namespace morvantis::host
