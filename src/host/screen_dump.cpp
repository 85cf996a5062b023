/*
 * Takes the screen's colour numbers from the EGA and writes them either as PNG indices into the
 * display palette or as bare bytes.
 */
#include "host/screen_dump.h"

#include <memory>

#include "host/display_palette.h"
#include "host/output_file.h"
#include "host/png_file.h"
#include "machine/ega.h"

namespace morvantis::host {

std::vector<std::uint8_t> screen_colour_numbers(const machine::Ega& ega) {
    // Held on the heap because it covers the whole screen, 640 x 200 pixels, which is a lot for a
    // stack frame.
    auto pixels = std::make_unique<ScreenColourNumbers>();
    ega.colour_numbers(*pixels);
    return std::vector<std::uint8_t>(pixels->begin(), pixels->end());
}

bool write_screen_png(const machine::Ega& ega, const std::string& path, std::string& error) {
    return write_indexed_png(path, machine::Ega::width_pixels, machine::Ega::height_pixels,
                             screen_colour_numbers(ega), display_palette(), error);
}

bool write_screen_raw(const machine::Ega& ega, const std::string& path, std::string& error) {
    const std::vector<std::uint8_t> pixels = screen_colour_numbers(ega);
    OutputFile file;
    if (!file.open(path, error)) return false;
    file.write(pixels.data(), pixels.size());
    // The result is the one close() gives, so success is known only once the file is closed.
    return file.close(error);
}

}  // namespace morvantis::host
