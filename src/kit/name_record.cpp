/*
 * Turns the names in a comic's story sources into lines of text, merges those lines with an older
 * record, stores them and reads one chapter's names back. Each name's line is led by its chapter
 * number, so a chapter's lines can be carried over as they stand, without parsing them.
 * write_name_record makes a record and hands it to put_name_record; read_name_record takes the
 * same line format apart, so a change to the format has to be made on both sides.
 */
#include "kit/name_record.h"

#include <filesystem>
#include <set>
#include <sstream>

#include "kit/output_files.h"
#include "kit/story_source.h"

namespace morvantis::kit {

namespace {

// The lines of `record` that are chapter `chapter`'s.
std::string chapter_lines(std::string_view record, int chapter) {
    // The space ends the number, so chapter 1 does not also match a line that begins "12 ". Lines
    // that begin with "#" never match.
    const std::string prefix = std::to_string(chapter) + " ";
    std::string lines;
    std::istringstream in{std::string(record)};
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(prefix)) lines += line + "\n";
    return lines;
}

}  // namespace

std::string comic_name_record(const std::string& source, std::string_view kept) {
    namespace fs = std::filesystem;
    // The leading "#" matters: with_chapters_kept carries such lines over by it and
    // read_name_record skips them by it.
    std::string record =
        "# The story sources' names, for morvantis --start and --flags; written by morvantis-tool build.\n";
    for (const int n : {1, 2, 3, 4, 6, 7, 8, 9}) {
        const std::string file = (fs::path(source) / ("chapter" + std::to_string(n)) / "story.txt").string();
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) continue;
        const auto bytes = read_input(file);
        if (!bytes.ok()) continue;
        const auto story = load_story(bytes.value(), file);
        if (!story.ok()) {
            // With `kept` empty, its default, this adds nothing and the chapter has no names in
            // the record.
            record += chapter_lines(kept, n);
            continue;
        }
        const std::string chapter = std::to_string(n) + " ";
        // Actor numbers begin at 1 and the story's array at 0, hence a - 1. The first scene goes
        // last on the line, where read_name_record, which takes four words, leaves it unread.
        for (const auto& [a, name] : story.value().names.actors)
            record += chapter + "actor " + std::to_string(a) + " " + name + " " +
                      std::to_string(story.value().story.actors[std::size_t(a - 1)].first_scene) + "\n";
        for (const auto& [f, name] : story.value().names.flags)
            record += chapter + "flag " + std::to_string(f) + " " + name + "\n";
        const StoryNames& names = story.value().names;
        for (const auto& [s, name] : names.scenes)
            record += chapter + "scene " + std::to_string(s) + " " + name + "\n";
        for (const auto& [kind, list] : {std::pair{"hotspot ", &names.hotspots},
                                         {"message ", &names.messages},
                                         {"picture ", &names.pictures}})
            for (const auto& [k, name] : *list)
                record += chapter + kind + std::to_string(k) + " " + name + "\n";
    }
    return record;
}

std::string with_chapters_kept(std::string_view record, std::string_view kept,
                               const std::set<int>& chapters) {
    std::string text;
    std::istringstream in{std::string(record)};
    // The "#" lines come from `record` alone; those of `kept` are dropped.
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("#")) text += line + "\n";
    for (const int n : {1, 2, 3, 4, 6, 7, 8, 9}) text += chapter_lines(chapters.count(n) ? kept : record, n);
    return text;
}

std::string write_name_record(const std::string& source, const std::string& data) {
    return put_name_record(comic_name_record(source), data);
}

std::string put_name_record(const std::string& record, const std::string& data) {
    const std::string path = (std::filesystem::path(data) / name_record_name).string();
    const auto now = read_input(path);
    // An unchanged record is not written again, so its file stays untouched. A record that cannot
    // be read counts as different and is written.
    if (now.ok() && as_text(now.value()) == record) return "";
    if (auto problem = write_output(path, record)) return problem->describe();
    return "";
}

std::optional<StoryNames> read_name_record(const std::string& data, int chapter) {
    const auto bytes = read_input((std::filesystem::path(data) / name_record_name).string());
    if (!bytes.ok()) return std::nullopt;
    std::istringstream lines(as_text(bytes.value()));
    StoryNames names;
    bool any = false;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        int c = 0, n = 0;
        std::string kind, name;
        // For "3 actor 2 anna 14", c is 3, kind "actor", n 2 and name "anna". A line with fewer
        // than four words, or with no number where one is due, is passed over. If a number comes
        // twice in one kind, the later name wins.
        if (line.empty() || line[0] == '#' || !(words >> c >> kind >> n >> name) || c != chapter) continue;
        std::map<int, std::string>* list = kind == "actor"     ? &names.actors
                                           : kind == "flag"    ? &names.flags
                                           : kind == "scene"   ? &names.scenes
                                           : kind == "hotspot" ? &names.hotspots
                                           : kind == "message" ? &names.messages
                                           : kind == "picture" ? &names.pictures
                                                               : nullptr;
        if (list == nullptr) continue;
        (*list)[n] = name;
        any = true;
    }
    // A line of an unknown kind does not count, so a chapter with only such lines gives nothing
    // rather than empty names.
    if (!any) return std::nullopt;
    return names;
}

}  // namespace morvantis::kit
