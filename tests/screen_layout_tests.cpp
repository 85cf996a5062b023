// Where the picture goes in the window: its shape, whole-number scaling, borders, high-DPI areas.
#include <gtest/gtest.h>

#include <ostream>

#include "host/screen_layout.h"

namespace morvantis::host {
namespace {

// One row of the table below: a drawable size and the settings, with the exact rectangle that must
// come out.
struct LayoutCase {
    const char* what;
    PixelSize drawable;
    WindowAspect aspect;
    bool integer_scaling;
    PixelRect expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LayoutCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.what;
}

class ScreenLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ScreenLayout, PlacesThePicture) {
    const LayoutCase& c = GetParam();
    EXPECT_EQ(picture_rect(c.drawable, c.aspect, c.integer_scaling), c.expected) << c.what;
}

constexpr auto four_three = WindowAspect::four_three;
constexpr auto square = WindowAspect::square;

// The height usually decides: at 4:3, 1080 rows give 1080 * 4 / 3 = 1440 columns and a left border
// of (1920 - 1440) / 2 = 240. Whole factors count from a 640 x 200 picture, so 2 x 5 gives 1280 x
// 1000; 3 x 7 would need 1400 rows. Odd borders round down, as in (300 - 267) / 2 = 16.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenLayout,
    ::testing::Values(
        LayoutCase{"exactly 4:3", {640, 480}, four_three, false, {0, 0, 640, 480}},
        LayoutCase{
            "wide desktop, bars left and right", {1920, 1080}, four_three, false, {240, 0, 1440, 1080}},
        LayoutCase{"tall window, bars above and below", {800, 1000}, four_three, false, {0, 200, 800, 600}},
        LayoutCase{"square pixels", {1920, 1080}, square, false, {96, 0, 1728, 1080}},
        LayoutCase{"high-DPI drawable of an 1280 x 800 window",
                   {2560, 1600},
                   four_three,
                   false,
                   {213, 0, 2133, 1600}},
        LayoutCase{"whole factors 2 x 5 (the nearest to 2.4)",
                   {1920, 1080},
                   four_three,
                   true,
                   {320, 40, 1280, 1000}},
        LayoutCase{"whole factors 5 x 12, exactly 4:3", {3840, 2400}, four_three, true, {320, 0, 3200, 2400}},
        LayoutCase{"whole factors 2 x 4, square", {1920, 1080}, square, true, {320, 140, 1280, 800}},
        LayoutCase{
            "too small for a whole factor: the plain fit", {300, 200}, four_three, true, {16, 0, 267, 200}},
        LayoutCase{"minimised", {0, 0}, four_three, false, {0, 0, 0, 0}}));

// Sweeps many window sizes for the rules that hold without whole factors: the picture never
// exceeds the window and fills it in at least one direction.
TEST(ScreenLayout, KeepsTheShapeAtAnySize) {
    for (int width = 200; width <= 4000; width += 173) {
        for (int height = 150; height <= 2500; height += 211) {
            const PixelRect r = picture_rect({width, height}, four_three, false);
            EXPECT_LE(r.width, width);
            EXPECT_LE(r.height, height);
            EXPECT_TRUE(r.width == width || r.height == height)
                << width << "x" << height;  // touches two sides
            // Sizes are whole pixels, and one pixel of width shifts the ratio by 1 / height, so
            // the tolerance grows as the picture shrinks.
            EXPECT_NEAR(double(r.width) / r.height, 4.0 / 3.0, 2.0 / r.height) << width << "x" << height;
        }
    }
}

// Scale 3 gives 3 * 320 = 960 by 720 at 4:3. Scale 5 would be 1600 x 1200, too large for 1280 x
// 1000, so the width is cut to 1280 and the height follows as 960. An empty desktop size sets no
// limit.
TEST(ScreenLayout, StartingWindowFollowsTheScaleAndFitsTheDesktop) {
    EXPECT_EQ(starting_window_size(3, four_three, {}), (PixelSize{960, 720}));
    EXPECT_EQ(starting_window_size(2, square, {1920, 1080}), (PixelSize{640, 400}));
    EXPECT_EQ(starting_window_size(5, four_three, {1280, 1000}), (PixelSize{1280, 960}));
}

}  // namespace
}  // namespace morvantis::host
