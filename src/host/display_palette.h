#pragma once
// How every picture of the screen gets its colours: the window, the page's canvas and every
// screenshot read the planes' colour numbers (Ega::colour_numbers) and show each through this one
// palette, so no two of them can disagree. The game never reprograms the EGA's palette registers, so
// the colours are the power-on palette's (machine::ega_palette_rgb).
#include <array>
#include <cstdint>
#include <vector>

#include "machine/ega.h"

namespace morvantis::host {

// The 640 x 200 screen as colour numbers 0-15, rows from the top, each left to right.
using ScreenColourNumbers =
    std::array<std::uint8_t, machine::Ega::width_pixels * machine::Ega::height_pixels>;

// The colour shown for colour number `n` (its low four bits), as 0xRRGGBB.
constexpr std::uint32_t display_rgb(std::uint8_t n) {
    return machine::ega_palette_rgb[n & 0x0F];
}

// The sixteen colours in order, as an indexed picture's palette.
inline std::vector<std::uint32_t> display_palette() {
    return {machine::ega_palette_rgb.begin(), machine::ega_palette_rgb.end()};
}

}  // namespace morvantis::host
