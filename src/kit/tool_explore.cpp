// The explore command: every chapter of a data directory explored, the findings, the figures, and the
// key scripts that play the comic through.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "game/driver/command_reader.h"
#include "game/record/rules.h"
#include "game/screen/pointer.h"
#include "game/story/chapter0_tables.h"
#include "kit/explore_picks.h"
#include "kit/explore_progress.h"
#include "kit/explorer.h"
#include "kit/message_source.h"
#include "kit/name_record.h"
#include "kit/output_files.h"
#include "kit/picture_files.h"
#include "kit/source_checks.h"
#include "kit/story_graph.h"
#include "kit/story_source.h"
#include "kit/tool_actions_support.h"
#include "kit/tool_command_line.h"

namespace morvantis::kit {

namespace {

namespace fs = std::filesystem;

// These bounds hold when the options are absent. The state bound below is not compared with the
// memory bound beforehand; explore makes that comparison only for a --max-states that was given.
constexpr std::size_t default_max_states = 5'000'000;
constexpr std::size_t default_max_megabytes = 1024;

// The game opens its files whatever their case; so does this.
std::optional<std::string> find_in(const std::string& directory, const std::string& name) {
    // With the error code, a directory that cannot be opened gives an iterator already at its end:
    // the loop does not run and the answer is nothing.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(directory, ec)) {
        std::string found = entry.path().filename().string();
        std::string lower = found;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        // Only the name found is lowered, so `name` must come in lower case: STR1.DAT matches
        // str1.dat. The path returned keeps the spelling on disk, which a case-sensitive file
        // system needs to open it.
        if (lower == name) return entry.path().string();
    }
    return std::nullopt;
}

// Puts `s` in quotes, with a backslash before each quote or backslash inside it: a"b becomes
// "a\"b".
std::string json_string(const std::string& s) {
    std::string out = "\"";
    for (const char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        // The newline becomes a backslash and an n; the continue keeps the raw newline from being
        // added after them.
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

}  // namespace

// Gathers what explore_chapter needs of chapter `n`. The story is required, and a source that is
// found must agree with it; the messages, the recorded names and the picture bank are optional,
// and without them their fields stay as they were constructed. explore calls this once to explore
// the chapter and again for each key script.
Result<ExploreChapter> load_explore_chapter(const std::string& directory, const std::string& source_dir,
                                            int n, const PendingFiles* pending) {
    // The data file `name` and its path, or nothing when the directory has none.
    const auto data_file =
        [&](const std::string& name) -> std::optional<std::pair<std::string, Result<Bytes>>> {
        // A pending file wins over the one in the directory. Its bytes are given the path they
        // would have there, so that problems name a file in the usual way.
        if (pending != nullptr)
            if (const std::string* bytes = pending->find(name))
                return std::pair{(fs::path(directory) / name).string(),
                                 Result<Bytes>(Bytes(bytes->begin(), bytes->end()))};
        const auto file = find_in(directory, name);
        // Two kinds of failure stay apart: no value means there is no such file, a value holding a
        // problem means it could not be read. The story reports either one; the messages and the
        // pictures are passed over in both cases.
        if (!file) return std::nullopt;
        return std::pair{*file, read_input(*file)};
    };
    ExploreChapter c;
    c.chapter = n;
    const std::string digit = std::to_string(n);
    // Chapter 0 takes its tables from the program and not from a str file, so this branch cannot
    // fail.
    if (n == 0) {
        c.story.actors = chapter0_actors();
        c.story.image_sets = chapter0_image_sets();
        c.story.hotspots = chapter0_hotspots();
        c.story.scenes = chapter0_scenes();
        c.builtin = true;
    } else {
        const auto file = data_file("str" + digit + ".dat");
        if (!file) return file_problem(directory + "/str" + digit + ".dat", "not there");
        const auto& [path, bytes] = *file;
        if (!bytes.ok()) return bytes.problem();
        auto story = read_story_file(bytes.value(), path);
        if (!story.ok()) return story.problem();
        c.story = story.value();
    }
    // Chapter 0 has no story file that a source could be compared with, so a source for it is not
    // looked for.
    if (!source_dir.empty() && n != 0) {
        // A source tree as the demo's (chapterN/story.txt), or one file per chapter (chapterN.story).
        std::string path = source_dir + "/chapter" + digit + "/story.txt";
        // The folder layout is tried first. When neither path exists the chapter is explored
        // without a source, which is no problem.
        if (!fs::exists(path)) path = source_dir + "/chapter" + digit + ".story";
        if (fs::exists(path)) {
            auto bytes = read_input(path);
            if (!bytes.ok()) return bytes.problem();
            auto source = parse_story_source(as_text(bytes.value()), path, story_context_beside(path));
            if (!source.ok()) return source.problem();
            // Both stories are turned into bytes and compared whole. A source edited since the
            // data was built is refused here, before take_source attaches it to tables it no
            // longer describes.
            if (story_bytes(source.value().story) != story_bytes(c.story))
                return file_problem(path, "does not compile to the story file of chapter " + digit);
            c.take_source(source.value(), path);
        }
    }
    // Messages are numbered from 1, so index 0 is stored as message 1. Empty ones are left out of
    // both containers: a number that is missing there has no text.
    if (const auto file = data_file("texte" + digit + ".bin")) {
        const auto& [path, bytes] = *file;
        if (bytes.ok())
            if (auto set = read_message_file(bytes.value(), path); set.ok())
                for (std::size_t m = 0; m < set.value().messages.size(); ++m)
                    if (!set.value().messages[m].empty()) {
                        c.messages_in_file.insert(int(m + 1));
                        c.message_words[int(m + 1)] = choice_words(set.value().messages[m]);
                    }
    }
    if (auto recorded = read_name_record(directory, n)) c.recorded_names = std::move(*recorded);
    if (const auto file = data_file("image" + digit + ".bin")) {
        const auto& bytes = file->second;
        if (bytes.ok()) c.pictures_in_bank = bank_picture_count(picture_file_body(bytes.value()));
    }
    return c;
}

namespace {

std::string finding_line(const ExploreFinding& f) {
    return std::string(f.note ? "note: " : "problem: ") + f.where + ": " + f.text;
}

}  // namespace

// Explores the chapters in order, each from the state the one before leaves, and keeps the
// findings and results. Only when all are through does it print them, write the JSON and then the
// key scripts. A bad combination of options returns the usage status before any chapter is loaded.
int explore(const Invocation& in) {
    const std::string& directory = in.arguments[0];
    const auto start = std::chrono::steady_clock::now();
    if (std::error_code ec; !fs::is_directory(directory, ec))
        return fail(in, file_problem(directory, "not a directory"));
    const bool one_chapter = in.has("chapter");
    // A script runs from the title to the ending, so it needs the result of every chapter.
    if (one_chapter && (in.has("walkthrough") || in.has("tour"))) {
        *in.err << "morvantis-tool: --walkthrough and --tour play every chapter; leave out --chapter\n";
        return exit_usage;
    }
    std::vector<int> chapters(played_chapters.begin(), played_chapters.end());
    if (one_chapter) {
        const int n = std::stoi(in.options.at("chapter"));
        if (!is_played_chapter(std::uint16_t(n))) {
            *in.err << "morvantis-tool: chapter 5 is not played (texte5.bin holds the chapter titles)\n";
            return exit_usage;
        }
        chapters = {n};
    }
    ExploreLimits limits;
    limits.max_states =
        in.has("max-states") ? std::size_t(std::stoul(in.options.at("max-states"))) : default_max_states;
    const std::size_t max_megabytes =
        in.has("max-memory") ? std::size_t(std::stoul(in.options.at("max-memory"))) : default_max_megabytes;
    // Megabytes to bytes: the default 1024 becomes 1,073,741,824.
    limits.max_bytes = max_megabytes << 20;
    // hardware_concurrency may answer 0 when the number is not known; at least one job is needed.
    limits.jobs = in.has("jobs") ? std::size_t(std::stoul(in.options.at("jobs")))
                                 : std::max(1u, std::thread::hardware_concurrency());
    // A state bound that cannot fit is refused now and not after a long run. The megabytes in the
    // message are rounded up: one byte more than 1 MB is told as 2.
    if (in.has("max-states")) {
        const std::size_t needed = limits.max_states * explore_bytes_per_state_at_least;
        if (needed > limits.max_bytes) {
            *in.err << "morvantis-tool: --max-states " << limits.max_states << " needs at least "
                    << ((needed + (1 << 20) - 1) >> 20) << " MB of tables, more than the memory bound of "
                    << max_megabytes << " MB; raise it with --max-memory, or give at most "
                    << limits.max_bytes / explore_bytes_per_state_at_least << " states\n";
            return exit_usage;
        }
    }
    const std::string source_dir = in.has("source") ? in.options.at("source") : "";
    const bool want_tour = in.has("tour");

    std::vector<ExploreFinding> findings;
    std::vector<ChapterExploration> explored;
    // The first chapter explored starts from the default entry. With --chapter 3 that is chapter 3
    // itself, and not what chapter 2 would leave.
    EntryState entry;
    bool every_chapter_ends = true;
    ExploreProgressLine progress(*in.err, isatty(STDERR_FILENO) == 1);
    for (const int n : chapters) {
        // The last chapter gets a note and is neither loaded nor explored. It is therefore absent
        // from `explored`, from the figures and from the loop that writes the scripts.
        if (n == last_chapter) {
            findings.push_back({true,
                                "chapter 9",
                                "its story is never played: the ending begins at the chapter's first "
                                "confirmation, so anything but a minimal story there is dead content",
                                {},
                                0,
                                {},
                                {}});
            continue;
        }
        auto chapter = load_explore_chapter(directory, source_dir, n);
        if (!chapter.ok()) return fail(in, chapter.problem());
        progress.chapter(n);
        ChapterExploration e =
            explore_chapter(chapter.value(), entry, limits, want_tour, &progress.counters());
        // Findings are printed after the loop, so this return reports none, not even those of the
        // chapters already finished. The progress shares the error stream and is stopped before
        // the message.
        if (e.memory_bound_reached) {
            progress.stop();
            *in.err << "morvantis-tool: explore stopped in chapter " << n << " at " << e.states
                    << " states: its tables reached the memory bound of " << max_megabytes
                    << " MB. --max-memory MB lets it go further (the chapter may have many more states); "
                       "--max-states N explores its first N states and reports on those\n";
            return exit_problems;
        }
        if (!e.can_end) every_chapter_ends = false;
        // Carries the actor, page and scene into the next chapter, which is why the order of
        // `chapters` matters.
        entry = {e.current_actor_after, e.current_page_after, e.current_scene_after};
        findings.insert(findings.end(), e.findings.begin(), e.findings.end());
        // Moved last: the entry and the findings have been copied out of `e` by now.
        explored.push_back(std::move(e));
    }
    progress.stop();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::size_t problems = 0, states = 0, transitions = 0;
    for (const ExploreFinding& f : findings) {
        *in.out << finding_line(f) << "\n";
        // Notes are printed but not counted, so they leave the exit status at 0.
        if (!f.note) ++problems;
    }
    for (const ChapterExploration& e : explored) {
        *in.out << "chapter " << e.chapter << ": " << e.states << " states, " << e.transitions
                << " transitions\n";
        states += e.states;
        transitions += e.transitions;
    }
    // Three decimals and no unit, because the same text is also the JSON's number of seconds.
    std::ostringstream time;
    time.precision(3);
    time << std::fixed << seconds;
    *in.out << directory << ": " << problems << (problems == 1 ? " problem, " : " problems, ") << states
            << " states, " << transitions << " transitions, " << time.str() << " s\n";

    if (in.has("json")) {
        std::string json = "{\n  \"problems\": " + std::to_string(problems) + ",\n  \"findings\": [";
        // The comma goes before each element but the first, so an empty list needs no special
        // case.
        for (std::size_t i = 0; i < findings.size(); ++i)
            json += std::string(i ? "," : "") +
                    "\n    {\"kind\": " + (findings[i].note ? "\"note\"" : "\"problem\"") +
                    ", \"where\": " + json_string(findings[i].where) +
                    ", \"text\": " + json_string(findings[i].text) + "}";
        json += "\n  ],\n  \"chapters\": [";
        for (std::size_t i = 0; i < explored.size(); ++i) {
            const ChapterExploration& e = explored[i];
            json += std::string(i ? "," : "") + "\n    {\"chapter\": " + std::to_string(e.chapter) +
                    ", \"states\": " + std::to_string(e.states) +
                    ", \"transitions\": " + std::to_string(e.transitions) +
                    ", \"can_end\": " + (e.can_end ? "true" : "false") +
                    ", \"walkthrough_picks\": " + std::to_string(e.walkthrough.size()) + "}";
        }
        json += "\n  ],\n  \"seconds\": " + time.str() + "\n}\n";
        if (auto p = write_output(in.options.at("json"), json)) return fail(in, *p);
    }

    // Nothing returned means that the script was written or not asked for; a problem means that it
    // was not written.
    const auto write_script = [&](const std::string& option, bool tour) -> std::optional<Problem> {
        if (!in.has(option)) return std::nullopt;
        const std::string& path = in.options.at(option);
        // One chapter without an end breaks the way to the ending, so neither script is written,
        // not even up to that chapter.
        if (!every_chapter_ends) return file_problem(path, "not written: some chapter can never end");
        std::string keys =
            tour ? "# Every page that can be shown, chapter by chapter; made by morvantis-tool explore.\n"
                   "# Each chapter saves the game in slot 0 at its entry and goes back there by loading it.\n"
                 : "# The shortest way from the title to the ending; made by morvantis-tool explore.\n";
        keys += "Space  # leave the title\n";
        // One position for the whole script, declared outside the loop: it is not set back at each
        // chapter.
        int column = pointer_first_column, row = pointer_first_row;  // where pointer_init places it
        for (const ChapterExploration& e : explored) {
            // Loaded again for its hotspots. The empty source directory skips the comparison with
            // the source, which the first load has made.
            auto chapter = load_explore_chapter(directory, "", e.chapter);
            if (!chapter.ok()) return chapter.problem();
            keys += "# chapter " + std::to_string(e.chapter) + "\n";
            if (tour) keys += slot_keys(key_save, 0) + "  # save at the entry\n";
            keys += pick_keys(chapter.value().story.hotspots, tour ? e.tour : e.walkthrough, column, row);
        }
        // Chapter 9 is not in `explored`, so its keys are added by hand.
        keys += "Enter  # chapter 9: the ending begins at the first confirmation\nEsc  # leave the ending\n";
        if (auto p = write_output(path, keys)) return p;
        *in.out << "wrote " << path << "\n";
        return std::nullopt;
    };
    // Both scripts may be asked for in one run. A walkthrough that fails stops the tour from being
    // tried; a walkthrough already written stays when the tour fails.
    for (const auto& [option, tour] : {std::pair{"walkthrough", false}, std::pair{"tour", true}})
        if (auto p = write_script(option, tour)) {
            *in.err << p->describe() << "\n";
            return exit_problems;
        }
    // Problems found do not keep the JSON or the scripts from being written; they only decide the
    // status.
    return problems == 0 ? exit_done : exit_problems;
}

}  // namespace morvantis::kit
