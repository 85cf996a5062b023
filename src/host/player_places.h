#pragma once
// Where the window keeps what is the player's: screenshots in the pictures folder the desktop names
// (XDG_PICTURES_DIR in user-dirs.dirs, as xdg-user-dir reads it) under Morvantis, else in
// $XDG_DATA_HOME/morvantis/screenshots; the settings in $XDG_CONFIG_HOME/morvantis. The environment is
// passed in, so what it names is all that is read.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "host/window.h"

namespace morvantis::machine {
class Ega;
}  // namespace morvantis::machine

namespace morvantis::host {

// An environment variable's value, or nullptr; the process's own is std::getenv.
using Environment = std::function<const char*(const char*)>;

// The value of XDG_PICTURES_DIR in the text of a user-dirs.dirs file ("$HOME/..." or an absolute
// path, in double quotes); nullopt when the file names none, or names the home folder itself, as it
// does when the desktop keeps no pictures folder.
std::optional<std::filesystem::path> pictures_dir_in(const std::string& user_dirs, const std::string& home);

// The folder screenshots go to; empty when the environment names no home.
std::filesystem::path screenshot_folder(const Environment& environment);
// $XDG_CONFIG_HOME/morvantis (else ~/.config/morvantis); empty when there is no home.
std::filesystem::path settings_folder(const Environment& environment);

// The screen as shown: 640 x 480 at 4:3 (each row repeated 2.4 times, nearest), 640 x 400 with
// square pixels, as an indexed PNG in the display's colours.
bool write_shown_png(const machine::Ega& ega, WindowAspect aspect, const std::string& path,
                     std::string& error);

// A screenshot's file in `folder`, made if missing, from the local time, naming no file yet; empty,
// with `error`, when the folder cannot be made.
std::string free_screenshot_path(const std::filesystem::path& folder, std::string& error);

}  // namespace morvantis::host
