/*
 * Reads the name record line by line into maps keyed by chapter and name, passing over lines that
 * do not parse instead of rejecting the whole record.
 */
#include "programs/morvantis/start_names.h"

#include <filesystem>
#include <sstream>

#include "common/read_file.h"

namespace morvantis {

std::optional<StartNames> read_start_names(const std::string& data_directory) {
    const FileRead file =
        read_bounded_file((std::filesystem::path(data_directory) / start_names_file).string(), 1 << 20);
    if (!file.bytes) return std::nullopt;
    StartNames names;
    std::istringstream lines(std::string(file.bytes->begin(), file.bytes->end()));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        int chapter = 0, number = 0;
        std::string kind, name;
        // The fields are chapter, kind, number and name: "2 scene 7 cellar" stores 7 under (2,
        // "cellar").
        if (line.empty() || line[0] == '#' || !(words >> chapter >> kind >> number >> name)) continue;
        if (kind == "actor") {
            int first_scene = 0;
            // The first scene may be left out and is then 0. When a name is repeated within a
            // chapter, the later line replaces the earlier.
            words >> first_scene;
            names.actors[{chapter, name}] = {number, first_scene};
        } else if (kind == "flag") {
            names.flags[{chapter, name}] = number;
        } else if (kind == "scene") {
            names.scenes[{chapter, name}] = number;
        }
    }
    return names;
}

}  // namespace morvantis
