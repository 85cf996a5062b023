#pragma once
// The window's settings file, kept in the player's settings folder as the player last left them: one
// `name = value` a line, '#' starting a comment. A line the window does not know, or a value out of
// range, is left out with a warning naming its line; the rest still count. The choices it keeps are
// the player's (host/player_options.h) that have a settings key, each as `key = value` with the value
// as the command line writes it, a flag's as on | off ("aspect = square", "volume = 80", "mute = on");
// and the keys:
//
//   key NAME = PCKEY             the player's key NAME (a letter, a digit, F1-F12, Space, Tab,
//                                Enter, Esc, Backspace, Insert, Delete, Home, End, PgUp, PgDn, Up,
//                                Down, Left, Right) types PCKEY: a key script's key name (Enter, Esc,
//                                F1-F10, Up, ...) or one printable character; not with Ctrl or Alt
#include <string>
#include <string_view>
#include <vector>

#include "host/window.h"

namespace morvantis::host {

// The choices the file holds, read over `start` (what a missing line leaves).
WindowOptions read_window_settings(std::string_view text, const WindowOptions& start,
                                   std::vector<std::string>& warnings);
// The file's text for the choices in `options`.
std::string window_settings_text(const WindowOptions& options);

// The file at `path`, read with the bounded reader, over `start`; a missing file is no warning.
WindowOptions load_window_settings(const std::string& path, const WindowOptions& start,
                                   std::vector<std::string>& warnings);
// Writes the file whole or not at all, making its folder when missing.
bool save_window_settings(const std::string& path, const WindowOptions& options, std::string& error);

}  // namespace morvantis::host
