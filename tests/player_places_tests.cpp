// Where the window keeps the player's screenshots and settings, from the environment and the desktop's
// user-dirs.dirs; and the screenshot at the shape shown.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "host/player_places.h"
#include "host/png_file.h"
#include "machine/ega.h"
#include "support/test_rig.h"

namespace morvantis::testing {
namespace {

// A line counts only if it is not commented out, its quotes are closed and its path starts with
// $HOME/ or a slash. The home folder itself gives none, since user-dirs.dirs uses it to say that
// there is no such folder.
TEST(PlayerPlaces, ThePicturesFolderIsTheOneUserDirsNamesUnlessItIsTheHomeFolder) {
    const struct {
        const char* text;
        const char* expected;  // nullptr: none
    } cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/p/Pictures"},
        {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_PICTURES_DIR=\"/srv/pics/\"\n", "/srv/pics/"},
        {"XDG_PICTURES_DIR=\"$HOME/\"\n", nullptr},
        {"XDG_PICTURES_DIR=\"$HOME\"\n", nullptr},
        {"XDG_PICTURES_DIR=\"relative/dir\"\n", nullptr},
        {"XDG_PICTURES_DIR=\"$HOME/unclosed\n", nullptr},
        {"#XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const auto found = host::pictures_dir_in(c.text, "/home/p");
        // The message reads found only when the check fails, which is when it holds a value. In
        // the other branch "(none)" replaces a missing path and equals none of those expected.
        if (c.expected == nullptr)
            EXPECT_FALSE(found) << c.text << " gave " << found->string();
        else
            EXPECT_EQ(found.value_or("(none)"), std::filesystem::path(c.expected)) << c.text;
    }
}

TEST(PlayerPlaces, FoldersFollowTheEnvironmentAndTheDesktopsPicturesFolder) {
    TempDir home;
    std::map<std::string, std::string> variables = {{"HOME", home.path().string()}};
    // The map is captured by reference, so each change to it below is seen by the next call; an
    // unset name gives nullptr, as getenv does.
    const host::Environment environment = [&](const char* name) -> const char* {
        const auto found = variables.find(name);
        return found == variables.end() ? nullptr : found->second.c_str();
    };
    EXPECT_EQ(host::screenshot_folder(environment), home.path() / ".local/share/morvantis/screenshots");
    EXPECT_EQ(host::settings_folder(environment), home.path() / ".config/morvantis");

    variables["XDG_DATA_HOME"] = home.file("data");
    variables["XDG_CONFIG_HOME"] = home.file("config");
    EXPECT_EQ(host::screenshot_folder(environment), home.path() / "data/morvantis/screenshots");
    EXPECT_EQ(host::settings_folder(environment), home.path() / "config/morvantis");

    std::filesystem::create_directories(home.file("config"));
    // The temporary stream is closed at the end of this statement, so the next call finds the
    // text. It must look under XDG_CONFIG_HOME and prefer this folder to XDG_DATA_HOME, though
    // Bilder itself was never made.
    std::ofstream(home.file("config/user-dirs.dirs")) << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    EXPECT_EQ(host::screenshot_folder(environment), home.path() / "Bilder/Morvantis");

    // A relative XDG_ variable is to be ignored, as the base directory rules say.
    variables["XDG_CONFIG_HOME"] = "config";
    EXPECT_EQ(host::settings_folder(environment), home.path() / ".config/morvantis");
    // With no HOME to fall back on, both folders come back as empty paths.
    variables.clear();
    EXPECT_TRUE(host::settings_folder(environment).empty());
    EXPECT_TRUE(host::screenshot_folder(environment).empty());
}

TEST(PlayerPlaces, TheScreenshotHasTheShapeShownWithEveryRowInPlace) {
    TempDir dir;
    // A row is 80 bytes in each plane, filled whole from one bit of its colour: row 5 sets planes
    // 0 and 2 to 0xFF and clears the others.
    machine::Ega ega;
    // Row y in colour y % 16: each shown row must come from the screen row under it.
    for (int p = 0; p < machine::Ega::plane_count; ++p)
        for (std::size_t offset = 0; offset < 80 * 200; ++offset)
            ega.plane_memory(p)[offset] = ((offset / 80) % 16 >> p) & 1u ? 0xFF : 0x00;
    std::set<std::string> paths;
    for (const auto& [aspect, height] :
         {std::pair{host::WindowAspect::four_three, 480}, std::pair{host::WindowAspect::square, 400}}) {
        std::string error;
        const std::string path = host::free_screenshot_path(dir.path() / "made", error);
        ASSERT_FALSE(path.empty()) << error;
        paths.insert(path);
        ASSERT_TRUE(host::write_shown_png(ega, aspect, path, error)) << error;
        host::RgbaImage image;
        ASSERT_TRUE(host::read_png_rgba(path, image, error, {.max_width = 640, .max_height = 480})) << error;
        ASSERT_EQ(image.width, 640);
        ASSERT_EQ(image.height, height);
        for (int y = 0; y < height; ++y) {
            // Multiplying before the integer division spreads the rows: at height 480, shown rows
            // 0-2 come from screen row 0, 3-4 from row 1 and 5-7 from row 2; at 400 each screen
            // row is shown twice.
            const int from = y * machine::Ega::height_pixels / height;
            // The shift drops the alpha in the low byte and leaves the RGB value to compare with
            // the palette. A row is one colour right across, so a single column is enough.
            EXPECT_EQ(image.pixels[std::size_t(y) * 640 + 17] >> 8,
                      machine::ega_palette_rgb[std::size_t(from % 16)])
                << "row " << y;
        }
    }
    EXPECT_EQ(paths.size(), 2u);  // the second named anew, though made within the same second
}

}  // namespace
}  // namespace morvantis::testing
