#pragma once
// Where the 640 x 200 picture goes in a window: the largest rectangle of the chosen shape that fits
// the drawable area (in the display's own pixels, so a high-DPI display gets its full sharpness),
// centred, with black borders round it.
#include "host/window.h"

namespace morvantis::host {

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect&) const = default;
};

struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};

// How tall a screen pixel is shown, in widths: 2.4 at 4:3, 2 with square pixels.
double pixel_height_ratio(WindowAspect aspect);

// With `integer_scaling` each screen pixel covers a whole number of display pixels on both axes (the
// nearest whole ratio of height to width), as long as the area holds one such picture; a smaller area
// gets the plain fit.
PixelRect picture_rect(PixelSize drawable, WindowAspect aspect, bool integer_scaling);

// The window's size at start: `scale` pixels across per unit of the 320-unit grid, the height by the
// shape, shrunk to fit `room` (the desktop) keeping the shape when it is too large.
PixelSize starting_window_size(int scale, WindowAspect aspect, PixelSize room);

}  // namespace morvantis::host
