#pragma once
// Where an installed game finds its comic and keeps its saved games.
#include <optional>
#include <string>

namespace morvantis {

// The directory of the comic when --data was not given: the current directory if it holds one, else
// the demo comic installed beside the program (`comic_from_binary` is its place relative to the
// program's directory), else the current directory as ever.
std::string default_data_directory(const std::string& comic_from_binary);

// Where saved games go when `data_directory` cannot be written: $XDG_DATA_HOME/morvantis/ID, or
// ~/.local/share/morvantis/ID, made if it is not there, where ID is the comic's id
// (game/files/comic_files.h), the one its published page keeps its saves under. nullopt when the data
// directory can be written, or when no such directory can be made (the saves then fail as they would on a
// read-only disk).
std::optional<std::string> save_directory_for(const std::string& data_directory);

}  // namespace morvantis
