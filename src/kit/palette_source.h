#pragma once
// Palette sources and Palette.dat: the two dithering tables, for each source colour the first and the
// second screen colour of its checkerboard.
//
//   first-table                 # chapters 0, 3, 6, 8, 9
//     0: 3 7                    # source colour 0: cyan and light grey
//     ...
//   second-table                # chapters 1, 2, 4, 7, the title and the ending
//     ...
// Each table lists the sixteen source colours once. A colour is an EGA colour number 0-15 or its
// name (black, blue, green, cyan, red, magenta, brown, light-grey, dark-grey, light-blue,
// light-green, light-cyan, light-red, light-magenta, yellow, white). The game reads only the low four
// bits of a byte; a byte value 16-255 keeps a file's other bits.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "kit/kit_result.h"

namespace morvantis::kit {

inline constexpr std::size_t palette_file_bytes = 64;
using PaletteBytes = std::array<std::uint8_t, palette_file_bytes>;  // the file as it stands

Result<PaletteBytes> parse_palette_source(std::string_view source, const std::string& file);
Result<PaletteBytes> read_palette_file(std::span<const std::uint8_t> bytes, const std::string& file);
std::string print_palette_source(const PaletteBytes& palette);

// The name of EGA colour 0-15.
std::string_view ega_colour_name(int colour);

}  // namespace morvantis::kit
