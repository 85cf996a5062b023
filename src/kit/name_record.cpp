#include "kit/name_record.h"

#include <filesystem>

#include "kit/output_files.h"
#include "kit/story_source.h"

namespace morvantis::kit {

std::string comic_name_record(const std::string& source) {
    namespace fs = std::filesystem;
    std::string record =
        "# The story sources' names, for morvantis --start and --flags; written by morvantis-tool build.\n";
    for (const int n : {1, 2, 3, 4, 6, 7, 8, 9}) {
        const std::string file = (fs::path(source) / ("chapter" + std::to_string(n)) / "story.txt").string();
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) continue;
        const auto bytes = read_input(file);
        if (!bytes.ok()) continue;
        const auto story = load_story(bytes.value(), file);
        if (!story.ok()) continue;
        const std::string chapter = std::to_string(n) + " ";
        for (const auto& [a, name] : story.value().names.actors)
            record += chapter + "actor " + std::to_string(a) + " " + name + " " +
                      std::to_string(story.value().story.actors[std::size_t(a - 1)].first_scene) + "\n";
        for (const auto& [f, name] : story.value().names.flags)
            record += chapter + "flag " + std::to_string(f) + " " + name + "\n";
        for (const auto& [s, name] : story.value().names.scenes)
            record += chapter + "scene " + std::to_string(s) + " " + name + "\n";
    }
    return record;
}

std::string write_name_record(const std::string& source, const std::string& data) {
    return put_name_record(comic_name_record(source), data);
}

std::string put_name_record(const std::string& record, const std::string& data) {
    const std::string path = (std::filesystem::path(data) / name_record_name).string();
    const auto now = read_input(path);
    if (now.ok() && as_text(now.value()) == record) return "";
    if (auto problem = write_output(path, record)) return problem->describe();
    return "";
}

}  // namespace morvantis::kit
