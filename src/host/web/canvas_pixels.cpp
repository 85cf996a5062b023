/*
 * Turns the EGA picture's colour numbers into RGBA bytes, four per pixel, with red taken from bits
 * 16 to 23 of the palette's colour.
 */
#include "host/web/canvas_pixels.h"

#include "host/display_palette.h"
#include "machine/ega.h"

namespace morvantis::host {

static_assert(CanvasPixels::pixel_count ==
              std::size_t(machine::Ega::width_pixels) * machine::Ega::height_pixels);

void CanvasPixels::update(const machine::Ega& ega) {
    ega.colour_numbers(numbers_);
    for (std::size_t i = 0; i < pixel_count; ++i) {
        const std::uint32_t rgb = display_rgb(numbers_[i]);
        rgba_[4 * i] = std::uint8_t(rgb >> 16);
        rgba_[4 * i + 1] = std::uint8_t(rgb >> 8);
        rgba_[4 * i + 2] = std::uint8_t(rgb);
        // Full alpha, so the pixel is opaque.
        rgba_[4 * i + 3] = 0xFF;
    }
}

}  // namespace morvantis::host
