/*
 * Computes the picture's rectangle and the window's first size from the screen's 640 x 200 pixels
 * and a pixel height ratio. Whole-number scaling is tried first when asked for, and the plain fit
 * serves whenever it finds no size.
 */
#include "host/screen_layout.h"

#include <algorithm>
#include <cmath>

#include "machine/ega.h"

namespace morvantis::host {

namespace {

constexpr int screen_width = machine::Ega::width_pixels;
constexpr int screen_height = machine::Ega::height_pixels;
constexpr int grid_units_across = 320;

PixelRect centred(PixelSize drawable, int width, int height) {
    // The halving rounds down, so an odd spare pixel goes to the right or bottom border.
    return PixelRect{(drawable.width - width) / 2, (drawable.height - height) / 2, width, height};
}

PixelRect plain_fit(PixelSize drawable, double ratio) {
    const double shown_height = screen_height * ratio;
    // At 1920 x 1080 and ratio 2.4 the shown height is 480, so the scale is min(3, 2.25) and the
    // picture 1440 x 1080.
    const double scale = std::min(drawable.width / double(screen_width), drawable.height / shown_height);
    const int width = std::max(1, int(std::lround(screen_width * scale)));
    const int height = std::max(1, int(std::lround(shown_height * scale)));
    return centred(drawable, std::min(width, drawable.width), std::min(height, drawable.height));
}

}  // namespace

double pixel_height_ratio(WindowAspect aspect) {
    return aspect == WindowAspect::square ? 2.0 : 2.4;
}

PixelRect picture_rect(PixelSize drawable, WindowAspect aspect, bool integer_scaling) {
    if (drawable.width <= 0 || drawable.height <= 0) return PixelRect{};
    const double ratio = pixel_height_ratio(aspect);
    if (integer_scaling) {
        // At 1920 x 1080 and ratio 2.4, 3 across needs 7 down, 1400 rows, too many; 2 across needs
        // 5 down, giving 1280 x 1000.
        for (int across = drawable.width / screen_width; across >= 1; --across) {
            const int down = std::max(1, int(std::lround(ratio * across)));
            if (screen_height * down <= drawable.height)
                return centred(drawable, screen_width * across, screen_height * down);
        }
    }
    return plain_fit(drawable, ratio);
}

PixelSize starting_window_size(int scale, WindowAspect aspect, PixelSize room) {
    const double ratio = pixel_height_ratio(aspect);
    double width = double(std::max(scale, 1) * grid_units_across);
    double height = width * screen_height * ratio / screen_width;
    if (room.width > 0 && room.height > 0) {
        // The 1.0 keeps a large room from enlarging the window.
        const double shrink = std::min({1.0, room.width / width, room.height / height});
        width *= shrink;
        height *= shrink;
    }
    return PixelSize{std::max(1, int(std::lround(width))), std::max(1, int(std::lround(height)))};
}

}  // namespace morvantis::host
