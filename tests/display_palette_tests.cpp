// The display palette is the one seam every picture of the screen takes its colours through: the
// page's canvas and a PNG screenshot of the same planes agree pixel for pixel, and the sixteen colour
// numbers show as sixteen different colours, black first and white last.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "host/display_palette.h"
#include "host/png_file.h"
#include "host/screen_dump.h"
#include "host/web/canvas_pixels.h"
#include "machine/ega.h"
#include "support/test_rig.h"

namespace morvantis::host {
namespace {

// Each byte column of a row in its own colour number: column c shows colour c mod 16, so every
// colour and every plane bit meets its neighbours.
machine::Ega every_colour() {
    machine::Ega ega;
    ega.set_mode(machine::VideoMode::ega_640x200x16);
    for (int p = 0; p < machine::Ega::plane_count; ++p) {
        ega.out(machine::port_sequencer_index, machine::sequencer_map_mask);
        ega.out(machine::port_sequencer_data, std::uint8_t(1u << p));
        for (std::size_t offset = 0; offset < machine::Ega::plane_bytes; ++offset)
            ega.write(offset, ((offset % 80) % 16 >> p) & 1u ? 0xFF : 0x00);
    }
    return ega;
}

TEST(DisplayPalette, TheCanvasAndTheScreenshotShowTheSameColours) {
    const machine::Ega ega = every_colour();
    CanvasPixels canvas;
    canvas.update(ega);
    testing::TempDir dir;
    std::string error;
    ASSERT_TRUE(write_screen_png(ega, dir.file("shot.png"), error)) << error;
    RgbaImage png;
    ASSERT_TRUE(read_png_rgba(dir.file("shot.png"), png, error)) << error;
    ASSERT_EQ(png.pixels.size(), CanvasPixels::pixel_count);
    const auto& rgba = canvas.rgba();
    for (std::size_t i = 0; i < CanvasPixels::pixel_count; ++i) {
        const std::uint32_t shown = std::uint32_t(rgba[4 * i]) << 24 | std::uint32_t(rgba[4 * i + 1]) << 16 |
                                    std::uint32_t(rgba[4 * i + 2]) << 8 | rgba[4 * i + 3];
        ASSERT_EQ(shown, png.pixels[i]) << "pixel " << i;
        const std::uint8_t number = std::uint8_t(((i % 640) / 8) % 16);
        ASSERT_EQ(shown, display_rgb(number) << 8 | 0xFF) << "pixel " << i;
    }
}

TEST(DisplayPalette, SixteenDifferentColoursFromBlackToWhite) {
    std::set<std::uint32_t> colours;
    for (std::uint8_t n = 0; n < 16; ++n) colours.insert(display_rgb(n));
    EXPECT_EQ(colours.size(), 16u);
    EXPECT_EQ(display_rgb(0), 0x000000u);
    EXPECT_EQ(display_rgb(15), 0xFFFFFFu);
    EXPECT_EQ(display_rgb(0x1F), display_rgb(15)) << "only the low four bits name a colour";
    EXPECT_EQ(display_palette().size(), 16u);
}

}  // namespace
}  // namespace morvantis::host
