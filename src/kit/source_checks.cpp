#include "kit/source_checks.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "common/read_file.h"
#include "game/record/rules.h"
#include "kit/build_record.h"
#include "kit/output_files.h"
#include "kit/story_analysis.h"
#include "kit/story_source.h"

namespace morvantis::kit {

namespace {

namespace fs = std::filesystem;

std::string story_source_of(const std::string& folder) {
    std::error_code ec;
    const std::string inside = folder + "/story.txt";
    return fs::exists(inside, ec) || !fs::exists(folder + ".story", ec) ? inside : folder + ".story";
}

BuildHash hash_read(BuildHash h, const std::string& path, const FileRead& read) {
    h = build_hash_field(h, path);
    return build_hash_field(h, read.bytes ? "read " + *read.bytes : "unread");
}

// The chapter's sources, each read once: its findings come from these bytes, which its key holds.
struct ChapterSources {
    std::string story_file;
    FileRead story;
    FileRead messages;
};

// Every byte the chapter's findings come from: the story source with what it names (the messages, the
// pictures' file names), the data files the explorer plays, and the entry.
BuildHash chapter_key(const std::string& folder, const std::string& data, int n, const EntryState& entry,
                      ChapterSources& sources, const PendingFiles* pending) {
    const std::string digit = std::to_string(n);
    BuildHash h = build_hash_field(build_hash_start, "story checks " + digit);
    h = build_hash_field(h, std::to_string(entry.current_actor) + " " + std::to_string(entry.current_page) +
                                " " + std::to_string(entry.current_scene));
    sources.story_file = story_source_of(folder);
    sources.story = read_bounded_file(sources.story_file, default_read_limit);
    h = hash_read(h, sources.story_file, sources.story);
    sources.messages = read_bounded_file(folder + "/messages.txt", default_read_limit);
    h = hash_read(h, folder + "/messages.txt", sources.messages);
    std::error_code ec;
    std::vector<std::string> pictures;
    for (const auto& e : fs::directory_iterator(folder + "/pictures", ec))
        pictures.push_back(e.path().string());
    std::sort(pictures.begin(), pictures.end());
    for (const std::string& p : pictures) h = build_hash_field(h, p);
    for (const std::string& name :
         {"str" + digit + ".dat", "texte" + digit + ".bin", "image" + digit + ".bin"})
        h = hash_read(h, name,
                      pending != nullptr && pending->find(name) != nullptr
                          ? within_limit(FileRead{*pending->find(name), ""}, default_read_limit)
                          : read_bounded_file(data + "/" + name, default_read_limit));
    return h;
}

// The story source parsed as the build compiles it, or nothing when it is not there or does not
// compile (which the build reports at its line already).
std::optional<StorySource> parse_sources(const ChapterSources& sources) {
    if (!sources.story.bytes) return std::nullopt;
    auto parsed = parse_story_source(*sources.story.bytes, sources.story_file,
                                     story_context_beside(sources.story_file, sources.messages));
    if (!parsed.ok()) return std::nullopt;
    return std::move(parsed).value();
}

void check_story_source(const StorySource& story, const std::string& file, std::vector<DirFinding>& found) {
    for (const Problem& p : story.move_findings) found.push_back({p.file, "", p.text, file_line(p)});
    for (const StoryFinding& f : check_story(story.story, story.names)) {
        if (f.note) continue;
        const int line = story_record_line(story, f.record);
        found.push_back({file, f.record, f.text, line == 0 ? file : file + ":" + std::to_string(line)});
    }
}

// "chapter 1 scene 5 (src/chapter1/story.txt:40)": the record, and the place in the parentheses.
DirFinding explore_finding(const ExploreFinding& f, const std::string& file) {
    const std::size_t open = f.where.rfind(" (");
    if (open != std::string::npos && f.where.ends_with(")"))
        return {file, f.where.substr(0, open), f.text, f.where.substr(open + 2, f.where.size() - open - 3)};
    return {file, f.where, f.text, file};
}

SourceCheck check_chapter(const std::string& folder, const std::string& data, int n, const EntryState& entry,
                          const ChapterSources& sources, const PendingFiles* pending) {
    SourceCheck check;
    check.after = entry;
    const std::string& file = sources.story_file;
    // Chapter 9's story is never played: the ending begins at its first confirmation. The check of the
    // data directory holds it to the limits the engine reads it by.
    if (n == last_chapter) return check;
    const std::optional<StorySource> story = n == 0 ? std::nullopt : parse_sources(sources);
    if (story) check_story_source(*story, file, check.findings);
    auto chapter = load_explore_chapter(data, "", n, pending);
    // A data file that is not there or does not read is the check of the data directory's to name.
    if (!chapter.ok()) return check;
    ExploreChapter& c = chapter.value();
    // The source names the records when the story file is what it compiles to (a story file kept from
    // an earlier build is not).
    if (story && story_bytes(story->story) == story_bytes(c.story)) {
        c.take_source(*story, file);
    }
    const ChapterExploration e = explore_chapter(c, entry, ExploreLimits{}, false);
    if (e.memory_bound_reached) {
        check.findings.push_back({file, "chapter " + std::to_string(n),
                                  "not explored to its end: its states fill the explorer's memory bound; "
                                  "morvantis-tool explore --max-memory MB goes further",
                                  file});
        return check;
    }
    for (const ExploreFinding& f : e.findings)
        if (!f.note) check.findings.push_back(explore_finding(f, n == 0 ? folder : file));
    check.after = {e.current_actor_after, e.current_page_after, e.current_scene_after};
    return check;
}

}  // namespace

std::string file_line(const Problem& p) {
    if (p.line == 0) return p.file;
    return p.file + ":" + std::to_string(p.line) + (p.column == 0 ? "" : ":" + std::to_string(p.column));
}

int story_record_line(const StorySource& story, const std::string& record) {
    const std::size_t second_word_end = record.find(' ', record.find(' ') + 1);
    if (second_word_end != std::string::npos && record.starts_with("scene ") &&
        record.compare(second_word_end, 8, " choice ") == 0) {
        const std::size_t fourth_word_end = record.find(' ', second_word_end + 8);
        if (const auto place = story.places.find(record.substr(0, fourth_word_end));
            place != story.places.end())
            return place->second.first;
    }
    const auto line = story.lines.find(record.substr(0, second_word_end));
    return line == story.lines.end() ? 0 : line->second;
}

std::vector<DirFinding> check_chapter_stories(const std::string& source, const std::string& data,
                                              const SourceChecks& remembered, SourceChecks& kept,
                                              const PendingFiles* pending) {
    std::vector<DirFinding> found;
    EntryState entry;
    for (const std::uint16_t n : played_chapters) {
        const std::string folder = (fs::path(source) / ("chapter" + std::to_string(n))).string();
        std::error_code ec;
        if (!fs::is_directory(folder, ec) && !fs::exists(folder + ".story", ec)) {
            found.push_back({folder, "",
                             "missing: the game plays chapter " + std::to_string(n) +
                                 " and opens its files; make the folder (morvantis-tool new "
                                 "writes one of every chapter)",
                             folder});
            continue;
        }
        ChapterSources sources;
        const BuildHash key = chapter_key(folder, data, n, entry, sources, pending);
        const auto known = remembered.find(key);
        const SourceCheck check = known != remembered.end()
                                      ? known->second
                                      : check_chapter(folder, data, n, entry, sources, pending);
        found.insert(found.end(), check.findings.begin(), check.findings.end());
        entry = check.after;
        kept[key] = check;
    }
    return found;
}

}  // namespace morvantis::kit
