#pragma once
// The story's names for --start and --flags, from the data directory's name record (.morvantis-names,
// which morvantis-tool build writes): actors, flags and scenes by chapter.
#include <map>
#include <optional>
#include <string>
#include <tuple>

namespace morvantis {

struct StartNames {
    struct Actor {
        int number = 0;
        int first_scene = 0;
    };
    std::map<std::pair<int, std::string>, Actor> actors;  // (chapter, name)
    std::map<std::pair<int, std::string>, int> flags;
    std::map<std::pair<int, std::string>, int> scenes;
};

inline constexpr const char* start_names_file = ".morvantis-names";

// The record of `data_directory`; nothing when it has none.
std::optional<StartNames> read_start_names(const std::string& data_directory);

}  // namespace morvantis
