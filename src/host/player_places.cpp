/*
 * Chooses the folders for screenshots and settings from the environment handed in, names a new
 * screenshot and writes the picture. A base folder comes from an XDG variable or from HOME, and an
 * empty path stands for having neither until free_screenshot_path turns it into an error. The
 * steps follow on from each other: the folder, a free name in it, then the picture at that path.
 * Only free_screenshot_path makes the folder.
 */
#include "host/player_places.h"

#include <array>
#include <ctime>
#include <sstream>
#include <system_error>
#include <vector>

#include "common/read_file.h"
#include "host/display_palette.h"
#include "host/png_file.h"
#include "host/screen_dump.h"
#include "machine/ega.h"

namespace morvantis::host {

namespace {

std::string value_of(const Environment& environment, const char* name) {
    // A std::string cannot be made from a null pointer, so an unset variable reads as empty, the
    // same as one set to nothing.
    const char* value = environment(name);
    return value != nullptr ? value : "";
}

// $NAME, else HOME/fallback; empty without either.
std::filesystem::path xdg_base(const Environment& environment, const char* name, const char* fallback) {
    const std::string set = value_of(environment, name);
    if (!set.empty() && set.front() == '/') return set;
    const std::string home = value_of(environment, "HOME");
    if (home.empty()) return {};
    return std::filesystem::path(home) / fallback;
}

}  // namespace

std::optional<std::filesystem::path> pictures_dir_in(const std::string& user_dirs, const std::string& home) {
    std::istringstream lines(user_dirs);
    for (std::string line; std::getline(lines, line);) {
        const std::string key = "XDG_PICTURES_DIR=\"";
        const std::size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line.compare(at, key.size(), key) != 0) continue;
        const std::size_t end = line.find('"', at + key.size());
        if (end == std::string::npos) continue;
        std::string value = line.substr(at + key.size(), end - at - key.size());
        // With the home /home/player, "$HOME/Pictures" loses its first five characters and becomes
        // "/home/player/Pictures".
        if (value.starts_with("$HOME")) value = home + value.substr(5);
        if (value.empty() || value.front() != '/') continue;
        const std::filesystem::path dir = std::filesystem::path(value).lexically_normal();
        // lexically_normal keeps a trailing slash, so the home is compared without and with one:
        // "$HOME" and "$HOME/" both count. This ends the search; later lines are not read.
        if (dir == std::filesystem::path(home).lexically_normal() ||
            dir == (std::filesystem::path(home) / "").lexically_normal())
            return std::nullopt;
        return dir;
    }
    return std::nullopt;
}

std::filesystem::path screenshot_folder(const Environment& environment) {
    const std::string home = value_of(environment, "HOME");
    const std::filesystem::path config = xdg_base(environment, "XDG_CONFIG_HOME", ".config");
    // HOME is needed even when XDG_CONFIG_HOME is set, since the paths in the file may start with
    // it. A file that gives no bytes or no folder leads on to the data folder.
    if (!config.empty() && !home.empty()) {
        const FileRead user_dirs = read_bounded_file((config / "user-dirs.dirs").string(), 64 * 1024);
        if (user_dirs.bytes)
            if (const auto pictures = pictures_dir_in(*user_dirs.bytes, home)) return *pictures / "Morvantis";
    }
    const std::filesystem::path data = xdg_base(environment, "XDG_DATA_HOME", ".local/share");
    return data.empty() ? data : data / "morvantis" / "screenshots";
}

std::filesystem::path settings_folder(const Environment& environment) {
    const std::filesystem::path config = xdg_base(environment, "XDG_CONFIG_HOME", ".config");
    return config.empty() ? config : config / "morvantis";
}

bool write_shown_png(const machine::Ega& ega, WindowAspect aspect, const std::string& path,
                     std::string& error) {
    const std::vector<std::uint8_t> screen = screen_colour_numbers(ega);
    const int width = machine::Ega::width_pixels;
    const int height = aspect == WindowAspect::square ? 400 : 480;
    std::vector<std::uint8_t> shown(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        // Multiplied before dividing, so the row rounds down and stays below height_pixels. From
        // 200 rows to 480, y 0 to 2 take row 0, 3 and 4 take row 1, and 5 to 7 take row 2.
        const int from = y * machine::Ega::height_pixels / height;
        std::copy_n(screen.begin() + std::ptrdiff_t(from) * width, width,
                    shown.begin() + std::ptrdiff_t(y) * width);
    }
    return write_indexed_png(path, width, height, shown, display_palette(), error);
}

std::string free_screenshot_path(const std::filesystem::path& folder, std::string& error) {
    if (folder.empty()) {
        error = "no home folder to keep screenshots in";
        return {};
    }
    std::error_code failed;
    std::filesystem::create_directories(folder, failed);
    if (failed) {
        error = "cannot make " + folder.string() + ": " + failed.message();
        return {};
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::array<char, 64> stamp{};
    std::strftime(stamp.data(), stamp.size(), "morvantis-%Y%m%d-%H%M%S", &local);
    std::filesystem::path name = folder / (std::string(stamp.data()) + ".png");
    // The stamp counts whole seconds, so a second picture within the same one gets "-2", the next
    // "-3".
    for (int n = 2; std::filesystem::exists(name); ++n)
        name = folder / (std::string(stamp.data()) + "-" + std::to_string(n) + ".png");
    return name.string();
}

}  // namespace morvantis::host
