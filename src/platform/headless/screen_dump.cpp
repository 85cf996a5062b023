/*
 * Saves the EGA picture as an indexed PNG or as bare colour numbers, both taken from the same
 * conversion of the four planes into one byte per pixel.
 */
#include "platform/headless/screen_dump.h"

#include <array>
#include <memory>

#include "platform/ega.h"
#include "platform/output_file.h"
#include "platform/png_file.h"

namespace morvantis::platform {

std::vector<std::uint8_t> screen_colour_numbers(const Ega& ega) {
    // Held on the heap because 128,000 bytes is a lot to put on the stack.
    auto pixels = std::make_unique<std::array<std::uint8_t, Ega::width_pixels * Ega::height_pixels>>();
    ega.colour_numbers(*pixels);
    return std::vector<std::uint8_t>(pixels->begin(), pixels->end());
}

bool write_screen_png(const Ega& ega, const std::string& path, std::string& error) {
    const std::vector<std::uint32_t> palette(ega_palette_rgb.begin(), ega_palette_rgb.end());
    return write_indexed_png(path, Ega::width_pixels, Ega::height_pixels, screen_colour_numbers(ega), palette,
                             error);
}

bool write_screen_raw(const Ega& ega, const std::string& path, std::string& error) {
    const std::vector<std::uint8_t> pixels = screen_colour_numbers(ega);
    OutputFile file;
    // Binary mode matters: colour number 10 is also the newline byte, which a text stream may
    // translate.
    if (!file.open(path, "wb", error)) return false;
    file.write(pixels.data(), pixels.size());
    return file.close(error);
}

}  // namespace morvantis::platform
