#pragma once
// From a PNG in any colours to a source picture the encoder takes: every pixel one of the 16 source
// colours, at most two in each 8-pixel cell row, chosen to stay as close to the original as possible.
//
// Each source colour has an RGB value to compare against: by default what it shows as through a
// dithering table (the mean of its two EGA colours, since the eye mixes the checkerboard), or the
// author's own. For each cell row the quantiser tries every pair of source colours and keeps the
// pair whose nearer colour, pixel by pixel, is closest in total to the original RGB.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/record/display_state.h"
#include "host/png_file.h"
#include "kit/kit_result.h"
#include "kit/picture_encoder.h"

namespace morvantis::kit {

using SourcePalette = std::array<std::uint32_t, 16>;  // 0xRRGGBB by source colour

// The mean of each entry's two EGA colours (the table's colours in the high four bits, as the engine
// keeps them). Where two source colours would come out the same (3 and 14 of the built-in tables do),
// the later one is moved by the smallest step of blue, so that every source colour has its own value
// and a picture written with this palette reads back to the same source colours.
SourcePalette source_palette_for(const DitherTable& table);

// An author's palette: sixteen lines "S: R G B" (decimal 0-255) or "S: 0xRRGGBB".
Result<SourcePalette> parse_source_palette(std::string_view source, const std::string& file);

// The quantised picture. The size must be a multiple of 8 both ways, at most 320 x 200.
Result<SourcePicture> quantise_picture(const host::RgbaImage& image, const SourcePalette& palette,
                                       const std::string& file);

// A PNG pixel's colour (0xRRGGBBAA) as 0xRRGGBB, laid over black by its alpha, as the quantiser sees it.
std::uint32_t opaque_rgb(std::uint32_t rgba);

// How far apart two colours look, as the quantiser measures it (weighted squared RGB distance).
std::uint32_t colour_distance(std::uint32_t rgb_a, std::uint32_t rgb_b);

}  // namespace morvantis::kit
