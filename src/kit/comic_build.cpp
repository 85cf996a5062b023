#include "kit/comic_build.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <future>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

#include "common/build_problems.h"
#include "common/quote_input.h"
#include "common/read_file.h"
#include "common/replace_file.h"
#include "kit/build_record.h"
#include "kit/inline_texts.h"
#include "kit/name_record.h"
#include "kit/output_batch.h"
#include "kit/output_files.h"
#include "kit/picture_numbers.h"
#include "kit/source_checks.h"
#include "kit/tool_command_line.h"

namespace morvantis::kit {

namespace {

namespace fs = std::filesystem;

// There is no 5: texte5.bin is already made from titles.txt, and a second step with that output
// would overwrite the file and share its record entry.
constexpr int chapters[] = {0, 1, 2, 3, 4, 6, 7, 8, 9};

// The chapters shown through the second dithering table; the title and the ending are too.
bool second_table(int chapter) {
    return chapter == 1 || chapter == 2 || chapter == 4 || chapter == 7;
}

std::string join(const std::string& directory, const std::string& name) {
    return (fs::path(directory) / name).string();
}

// The author's colours for pictures shown through a table: "colours-first.txt" or
// "colours-second.txt", in the tree's top folder or in its art/ folder; empty when neither is there.
std::string colours_file(const std::string& source, bool second) {
    const std::string name = second ? "colours-second.txt" : "colours-first.txt";
    // The top folder comes first, so its file wins when art/ holds one of the same name.
    for (const std::string& place : {join(source, name), join(join(source, "art"), name)}) {
        std::error_code ec;
        if (fs::is_regular_file(place, ec)) return place;
    }
    return "";
}

// The author's colours for each table ("colours-first.txt", "colours-second.txt"), looked for once.
struct AuthorColours {
    std::string first, second;
    explicit AuthorColours(const std::string& source)
        : first(colours_file(source, false)), second(colours_file(source, true)) {}
};

// Pictures whose colours are compared with the author's colours when there are some, otherwise with
// what the compiled palette's table for `chapter` shows.
void set_colours(BuildStep& step, const AuthorColours& colours, const std::string& data, int chapter) {
    step.colours = chapter < 0 || second_table(chapter) ? colours.second : colours.first;
    if (!step.colours.empty()) {
        step.extra.push_back(step.colours);
        return;
    }
    // The compiled palette is read as the step's input: its bytes are in the step's key.
    step.palette = join(data, "Palette.dat");
    step.chapter = chapter < 0 ? 1 : chapter;
}

std::vector<std::string> pictures_in(const std::string& directory) {
    std::vector<std::string> found;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(directory, ec)) {
        const fs::path& p = e.path();
        // Every one, whatever it is: the bank build names those it cannot read.
        if (p.extension() == ".png") found.push_back(p.string());
    }
    // Byte order, as a shell's glob in the C locale lists them: 01.png before 02.png before 10.png.
    std::sort(found.begin(), found.end());
    return found;
}

// Each file the step reads, read once: its key is made of these bytes, and the step runs on them.
using StepInputs = std::map<std::string, FileRead>;

std::vector<std::string> paths_read(const BuildStep& step) {
    std::vector<std::string> paths = step.inputs;
    paths.insert(paths.end(), step.extra.begin(), step.extra.end());
    if (!step.palette.empty()) paths.push_back(step.palette);
    return paths;
}

// What the build has made so far and writes at its end, by path.
using MadeFiles = std::map<std::string, Bytes>;

// A file this build made (the palette, which pictures are compared in) is read as it was made.
StepInputs read_step_inputs(const BuildStep& step, const MadeFiles& made) {
    StepInputs inputs;
    for (const std::string& path : paths_read(step)) {
        if (inputs.count(path)) continue;
        const auto own = made.find(path);
        inputs.emplace(path, own != made.end()
                                 ? FileRead{std::string(own->second.begin(), own->second.end()), ""}
                                 : read_bounded_file(path, default_read_limit));
    }
    return inputs;
}

// What a step reads, as one number: the command and its options, and each input's name and content
// (or why it could not be read, so that the step runs again and names the file). Never 0, which the
// record keeps for a step to run again.
BuildHash step_key(const BuildStep& step, const StepInputs& inputs) {
    BuildHash h = build_hash_field(build_hash_start, step.command);
    h = build_hash_field(h, step.colours);
    h = build_hash_field(h, step.palette);
    h = build_hash_field(h, std::to_string(step.chapter));
    for (const std::string& path : paths_read(step)) {
        h = build_hash_field(h, path);
        const FileRead& read = inputs.at(path);
        h = build_hash_field(h, read.bytes ? "read" : "missing " + read.problem);
        if (read.bytes) h = build_hash_field(build_hash(h, *read.bytes), std::to_string(read.bytes->size()));
    }
    return h == 0 ? 1 : h;
}

std::optional<BuildHash> file_hash(const std::string& path) {
    const FileRead read = read_bounded_file(path, default_read_limit);
    if (!read.bytes) return std::nullopt;
    return build_hash(build_hash_start, *read.bytes);
}

int run_step(const BuildStep& step, const StepInputs& inputs, MadeFiles& made, const std::string& output,
             std::ostream& out, std::ostream& err) {
    Invocation in;
    in.out = &out;
    in.err = &err;
    in.inputs = &inputs;
    in.outputs = &made;
    if (!step.colours.empty()) in.options["colours"] = step.colours;
    if (!step.palette.empty()) in.options["palette"] = step.palette;
    if (step.chapter >= 0) in.options["chapter"] = std::to_string(step.chapter);
    if (step.command == "bank build") {
        in.arguments.push_back(output);
        in.arguments.insert(in.arguments.end(), step.inputs.begin(), step.inputs.end());
        return bank_build(in);
    }
    in.arguments = {step.inputs.empty() ? std::string() : step.inputs[0], output};
    if (step.command == "messages compile" && !step.extra.empty()) in.options["story"] = step.extra[0];
    if (step.command == "palette compile") return palette_compile(in);
    if (step.command == "picture encode") return picture_encode(in);
    if (step.command == "messages compile") return messages_compile(in);
    if (step.command == "music compile") return music_compile(in);
    return story_compile(in);
}

}  // namespace

std::vector<BuildStep> comic_build_steps(const std::string& source, const std::string& data) {
    std::vector<BuildStep> steps;
    const AuthorColours colours(source);
    steps.push_back({"Palette.dat", "palette compile", {join(source, "palette.txt")}, {}, "", "", -1});
    for (const auto& [output, picture] :
         {std::pair{"garde0.bin", "title.png"}, {"final1.bin", "ending.png"}}) {
        BuildStep step{output, "picture encode", {join(source, picture)}, {}, "", "", -1};
        set_colours(step, colours, data, -1);
        steps.push_back(step);
    }
    steps.push_back({"texte5.bin", "messages compile", {join(source, "titles.txt")}, {}, "", "", -1});
    for (const int n : chapters) {
        const std::string folder = join(source, "chapter" + std::to_string(n));
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) continue;
        const std::string digit = std::to_string(n);
        BuildStep opening{"prese" + digit + ".bin",
                          "bank build",
                          {join(folder, "frame.png"), join(folder, "panel.png")},
                          {},
                          "",
                          "",
                          -1};
        set_colours(opening, colours, data, n);
        steps.push_back(opening);
        // The folder: each picture takes the number in its file name.
        const std::vector<std::string> files = pictures_in(join(folder, "pictures"));
        BuildStep pictures{
            "image" + digit + ".bin", "bank build", {join(folder, "pictures")}, files, "", "", -1};
        // The numbers the folder's numbers.txt gives in place of the file names' are read with them.
        const std::string numbers = join(join(folder, "pictures"), picture_numbers_name);
        const bool declared = fs::exists(fs::symlink_status(numbers, ec));
        if (declared) pictures.extra.push_back(numbers);
        set_colours(pictures, colours, data, n);
        steps.push_back(pictures);
        // A chapter's messages are its messages.txt and the texts its story writes at the scenes: the
        // story is read by this step too when it writes one (then a change to it makes the step again).
        BuildStep messages{
            "texte" + digit + ".bin", "messages compile", {join(folder, "messages.txt")}, {}, "", "", -1};
        if (n != 0) {
            const FileRead story = read_bounded_file(join(folder, "story.txt"), default_read_limit);
            if (story.bytes && writes_inline_texts(*story.bytes))
                messages.extra.push_back(join(folder, "story.txt"));
        }
        steps.push_back(messages);
        steps.push_back(
            {"music" + digit + ".bin", "music compile", {join(folder, "music.txt")}, {}, "", "", -1});
        // The story refers to the chapter's messages and pictures by name and checks they are there.
        std::vector<std::string> referred = files;
        referred.push_back(join(folder, "messages.txt"));
        if (declared) referred.push_back(numbers);
        if (n != 0)
            steps.push_back(
                {"str" + digit + ".dat", "story compile", {join(folder, "story.txt")}, referred, "", "", -1});
    }
    return steps;
}

namespace {

// The build's own data files that no step makes now, their sources gone: removed when they hold what
// the build wrote, kept and named as a problem when someone changed them since.
void remove_stale_outputs(const std::string& data, const BuildRecord& before,
                          const std::vector<BuildStep>& steps, BuildRecord& after, BuildSummary& summary,
                          std::ostream& out) {
    for (const auto& [name, entry] : before.files) {
        const std::string& file = name;  // clang 14 captures no structured binding
        const bool made = std::any_of(steps.begin(), steps.end(),
                                      [&file](const BuildStep& step) { return step.output == file; });
        if (made) continue;
        const std::string path = join(data, name);
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(path, ec))) continue;
        if (file_hash(path) == entry.output && fs::remove(path, ec)) {
            summary.removed.push_back(name);
            out << "removed " << path << ": no source makes it now\n";
            continue;
        }
        summary.problems.push_back(path +
                                   ": no source makes it now, and it is not what the build wrote; left as it "
                                   "is (remove it if the comic does not need it)");
        after.files[name] = {0, entry.output, {}};
    }
}

}  // namespace

std::string build_finding_line(const DirFinding& f) {
    if (f.source.empty()) return f.describe();
    // The data file and its records are the build's own business: the author's words are the source's.
    static const std::regex data_file(" of (str[0-9]\\.dat|the built-in tables)");
    const std::string record = std::regex_replace(f.record, data_file, "");
    return quote_input(f.source, quoted_path_chars) + ": " + (record.empty() ? "" : record + ": ") + f.text;
}

std::vector<std::string> BuildSummary::lines() const {
    std::vector<std::string> all = problems;
    // The check of the data names a story source that does not compile at the place its step told.
    const std::set<std::string> told(problems.begin(), problems.end());
    for (const DirFinding& f : findings)
        if (std::string line = build_finding_line(f); !told.count(line)) all.push_back(std::move(line));
    return all;
}

namespace {

// The files that must match one another: a chapter's (its story, messages, pictures, opening and tune,
// which the checks tie together), "chapterN"; any other file is a group of its own.
std::string group_of(const std::string& name) {
    static const std::regex chapter_file("(prese|image|texte|music)([0-46-9])\\.bin|str([1-46-9])\\.dat");
    std::smatch m;
    if (!std::regex_match(name, m, chapter_file)) return name;
    return "chapter" + (m[2].matched ? m[2].str() : m[3].str());
}

// Where the problem a line tells is: its "file:line[:column]", or the whole line.
std::string place_of(const std::string& line) {
    static const std::regex place("^(.*?:[0-9]+(:[0-9]+)?): ");
    std::smatch m;
    return std::regex_search(line, m, place) ? m[1].str() : line;
}

// What a build holds back, decided before anything is put in place: each file made again from a source
// with a problem, and the files of its group beside it, so that DATA keeps a last good set that matches.
struct HeldBack {
    std::map<std::string, std::string> own;  // a held file's name, and where its problem is
    std::set<std::string> groups;            // the groups held, by group_of
    std::set<std::string> failed_groups;     // those of a step that failed: their new files do not match
};

HeldBack decide_held(const std::string& data, const std::vector<BuildStep>& steps,
                     const BuildSummary& summary, const std::map<std::string, std::string>& failed) {
    HeldBack held;
    for (const auto& [name, line] : failed) {
        held.own.emplace(name, place_of(line));
        held.groups.insert(group_of(name));
        held.failed_groups.insert(group_of(name));
    }
    for (const DirFinding& f : summary.findings) {
        if (f.source.empty()) continue;
        bool matched = false;
        for (const BuildStep& step : steps)
            if (join(data, step.output) == f.file || (!step.inputs.empty() && step.inputs[0] == f.file)) {
                held.own.emplace(step.output, quote_input(f.source, quoted_path_chars));
                held.groups.insert(group_of(step.output));
                matched = true;
            }
        if (!matched) held.groups.insert(group_of(fs::path(f.file).filename().string()));
    }
    return held;
}

std::string hold_reason(const HeldBack& held, const std::string& name) {
    if (const auto own = held.own.find(name); own != held.own.end()) return "a problem at " + own->second;
    const std::string group = group_of(name);
    return "held back with " + group + (group == "chapter0" ? "'s files" : "'s story");
}

bool of_missing_chapter(const std::string& source, const DirFinding& f) {
    const std::string group = group_of(fs::path(f.file).filename().string());
    std::error_code ec;
    return group.starts_with("chapter") && !fs::is_directory(join(source, group), ec);
}

// Written only when it changes: a build with nothing new leaves the window's watch asleep.
std::string write_problems_file(const std::string& data, const BuildSummary& summary) {
    const std::string path = join(data, build_problems_name);
    std::string text;
    for (const std::string& line : summary.lines()) text += line + "\n";
    const FileRead now = read_bounded_file(path, default_read_limit);
    std::error_code ec;
    if (text.empty()) {
        if (now.bytes) fs::remove(path, ec);
        return "";
    }
    if (now.bytes == text) return "";
    std::string reason;
    if (!write_whole_file(path, text, reason, Durability::plain))
        return file_problem(path, "cannot write: " + reason).describe();
    return "";
}

}  // namespace

BuildSummary build_comic(const std::string& source, const std::string& data, std::ostream& out) {
    BuildSummary summary;
    std::error_code ec;
    // Without its tree nothing would be built and every data file would seem to have lost its source.
    if (!fs::is_directory(source, ec)) {
        summary.problems.push_back(file_problem(source, "not a directory of sources").describe());
        return summary;
    }
    fs::create_directories(data, ec);
    if (!fs::is_directory(data, ec)) {
        summary.problems.push_back(file_problem(data, "cannot make this directory").describe());
        return summary;
    }
    // Each source is read once, whichever steps and checks take it; unless the data directory is among
    // them, where the build writes.
    const fs::path source_folder = fs::weakly_canonical(source, ec);
    const fs::path data_folder = fs::weakly_canonical(data, ec);
    const bool data_inside = ec || std::mismatch(source_folder.begin(), source_folder.end(),
                                                 data_folder.begin(), data_folder.end())
                                           .first == source_folder.end();
    std::optional<ReadsOnceUnder> sources_once;
    if (!data_inside) sources_once.emplace(source);
    const std::string record_path = join(data, build_record_name);
    // A record another build of the kit wrote tells what it made, not what this one would make or find.
    const BuildRecord before = for_this_tool(read_build_record(record_path));
    BuildRecord after;
    after.tool = before.tool;
    MadeFiles made;
    std::vector<std::pair<std::string, Bytes>> outputs;        // in build order
    std::map<std::string, std::string> previous;               // what a rebuilt file held before, by name
    PendingFiles pending;                                      // what the checks take of the outputs, by name
    std::vector<std::pair<std::string, std::string>> reports;  // each step's report, by output name
    std::map<std::string, std::string> failed;  // each step that failed, and the first problem it told
    std::set<std::string> failed_kept;          // those whose file is there, kept as it was
    const std::vector<BuildStep> steps = comic_build_steps(source, data);
    for (const BuildStep& step : steps) {
        const std::string output = join(data, step.output);
        const StepInputs inputs = read_step_inputs(step, made);
        // The inputs' names are part of it: a picture added to a bank or taken out changes the bank.
        const BuildHash key = step_key(step, inputs);
        const auto known = before.files.find(step.output);
        const FileRead present = read_bounded_file(output, default_read_limit);
        std::optional<BuildHash> now;
        if (present.bytes) {
            now = build_hash(build_hash_start, *present.bytes);
            pending.bytes[step.output] = *present.bytes;
        }
        if (known != before.files.end() && known->second.key == key && now && *now == known->second.output) {
            after.files[step.output] = known->second;
            // What the step warned of when it made the file is still so.
            for (const std::string& warning : known->second.warnings) out << warning << "\n";
            summary.warnings.insert(summary.warnings.end(), known->second.warnings.begin(),
                                    known->second.warnings.end());
            ++summary.unchanged;
            continue;
        }
        std::ostringstream problems, report;
        const int done = run_step(step, inputs, made, output, report, problems);
        // Told once what is held back is known: a file held back was never written.
        reports.emplace_back(step.output, report.str());
        // Anything the step says beside the file it wrote (a picture's colours the table cannot show)
        // is a warning, remembered with the file and told by every build until the source changes.
        std::vector<std::string> warnings;
        std::istringstream reported(report.str());
        for (std::string line; std::getline(reported, line);)
            if (!line.starts_with("wrote ")) warnings.push_back(line);
        summary.warnings.insert(summary.warnings.end(), warnings.begin(), warnings.end());
        if (done != exit_done) {
            const std::string told = problems.str();
            failed[step.output] = told.empty() ? output : told.substr(0, told.find('\n'));
            std::istringstream lines(told);
            std::string line;
            // A text written in a story is read by its story's step and its messages' step: told once.
            while (std::getline(lines, line))
                if (std::find(summary.problems.begin(), summary.problems.end(), line) ==
                    summary.problems.end())
                    summary.problems.push_back(line);
            // Still the build's file, but not made from these sources: the next build runs it again.
            if (known != before.files.end() && now) after.files[step.output] = {0, *now, {}};
            if (now)
                failed_kept.insert(step.output);
            else
                ++summary.not_made;
            continue;
        }
        const Bytes& bytes = made.at(output);
        if (present.bytes) previous[step.output] = *present.bytes;
        after.files[step.output] = {key, build_hash(build_hash_start, as_text(bytes)), warnings};
        // A file that already holds these bytes is not written again: a text changed gives a story
        // file that is the same, and one output alone is synced for less than two.
        if (!present.bytes || *present.bytes != as_text(bytes)) outputs.emplace_back(output, bytes);
        summary.rebuilt.push_back(step.output);
    }
    // The outputs' temporaries are written now and synced while the checks run, which take the new bytes
    // (and the others' as the steps read them): the one waits on the disk, the others on the processor.
    // Only then is each renamed into place, unless it is held back: DATA never holds a file with a
    // problem, not even for a moment.
    OutputBatch batch(outputs);
    const auto temporaries = batch.temporaries();
    for (const auto& [path, temporary] : temporaries) {
        const std::string name = fs::path(path).filename().string();
        for (const auto& [output, bytes] : outputs)
            if (output == path) pending.bytes[name] = as_text(bytes);
        pending.temporaries.insert(fs::path(temporary).filename().string());
    }
    std::future<void> synced;
    if (!temporaries.empty())
        synced = std::async(std::launch::async, [&batch] {
            // A signal that ends the program is taken by the thread that holds it back while it
            // registers a temporary, never by this one.
            sigset_t signals;
            sigemptyset(&signals);
            for (const int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, s);
            pthread_sigmask(SIG_BLOCK, &signals, nullptr);
            batch.sync();
        });
    // The story's names, for the game's --start and --flags: made from the sources alone, beside the
    // checks, and written after them.
    // A story with a problem keeps its names with the story file kept as it was.
    const FileRead kept_names = read_bounded_file(join(data, name_record_name), default_read_limit);
    std::future<std::string> names = std::async(std::launch::async, [&source, &kept_names] {
        return comic_name_record(source, kept_names.bytes ? std::string_view(*kept_names.bytes) : "");
    });
    BuildSummary stale;
    std::ostringstream stale_report;
    remove_stale_outputs(data, before, steps, after, stale, stale_report);
    const auto check_all = [&](const PendingFiles* in_place) {
        after.checks.clear();
        after.stories.clear();
        summary.findings.clear();
        // The story checks and the explorer beside the check of the directory: both only read.
        std::future<std::vector<DirFinding>> stories = std::async(std::launch::async, [&] {
            return check_chapter_stories(source, data, before.stories, after.stories, in_place);
        });
        // A chapter whose folder is gone is told at the folder, not by each data file it no longer makes.
        for (DirFinding& f : check_data_directory(data, source, before.checks, after.checks, in_place))
            if (!of_missing_chapter(source, f)) summary.findings.push_back(std::move(f));
        for (DirFinding& f : stories.get()) summary.findings.push_back(std::move(f));
    };
    check_all(&pending);
    if (synced.valid()) synced.get();
    const HeldBack held = decide_held(data, steps, summary, failed);
    // A chapter whose step failed was checked with its new files beside the one kept: what that finds of
    // the data, rather than at a source, is of no set that DATA holds or will hold.
    std::erase_if(summary.findings, [&held](const DirFinding& f) {
        return f.source.empty() && held.failed_groups.count(group_of(fs::path(f.file).filename().string()));
    });
    // A file of a held group that the build made for the first time is written: the game has nothing
    // else to open.
    std::set<std::string> withheld;
    for (const auto& [path, bytes] : outputs) {
        const std::string name = fs::path(path).filename().string();
        if (held.groups.count(group_of(name)) && previous.count(name)) withheld.insert(path);
    }
    const OutputProblems write_problems = batch.commit(withheld);
    for (const auto& [name, report] : reports) {
        if (!withheld.count(join(data, name))) {
            out << report;
            continue;
        }
        // What the step warned of is still told; the file it made is not there.
        std::istringstream lines(report);
        for (std::string line; std::getline(lines, line);)
            if (!line.starts_with("wrote ")) out << line << "\n";
    }
    out << stale_report.str();
    std::set<int> kept_stories;
    for (const BuildStep& step : steps) {
        const std::string path = join(data, step.output);
        if (!withheld.count(path) && !failed_kept.count(step.output)) continue;
        if (withheld.count(path)) {
            // Its record makes the next build run its step again, whether or not its source changes.
            after.files[step.output] = {0, build_hash(build_hash_start, previous.at(step.output)), {}};
            summary.rebuilt.erase(std::remove(summary.rebuilt.begin(), summary.rebuilt.end(), step.output),
                                  summary.rebuilt.end());
        }
        if (step.command == "story compile") kept_stories.insert(std::stoi(group_of(step.output).substr(7)));
        ++summary.held;
        out << "kept " << path << " as it was: " << hold_reason(held, step.output) << "\n";
    }
    for (const auto& [path, problem] : write_problems) {
        summary.problems.push_back(problem.describe());
        const std::string name = fs::path(path).filename().string();
        if (const auto listed = std::find(summary.rebuilt.begin(), summary.rebuilt.end(), name);
            listed != summary.rebuilt.end())
            summary.rebuilt.erase(listed);
        // Left as it was: the next build makes it again.
        if (const std::optional<BuildHash> now = file_hash(path))
            after.files[name] = {0, *now, {}};
        else
            after.files.erase(name);
    }
    // The checks took files that did not all reach their places: they check what is there.
    if (!write_problems.empty()) check_all(nullptr);
    summary.problems.insert(summary.problems.end(), stale.problems.begin(), stale.problems.end());
    summary.removed = stale.removed;
    std::string record = names.get();
    if (kept_names.bytes && !kept_stories.empty())
        record = with_chapters_kept(record, *kept_names.bytes, kept_stories);
    if (const std::string problem = put_name_record(record, data); !problem.empty())
        summary.problems.push_back(problem);
    // For the window: the first problem, told over the game until a build has none.
    if (const std::string problem = write_problems_file(data, summary); !problem.empty())
        summary.problems.push_back(problem);
    if (print_build_record(after) != print_build_record(before)) {
        // Not synced: a record lost or torn in a crash only makes the next build check and make more.
        std::string reason;
        const std::string text = print_build_record(after);
        if (!write_whole_file(record_path, text, reason, Durability::plain))
            summary.problems.push_back(file_problem(record_path, "cannot write: " + reason).describe());
    }
    return summary;
}

}  // namespace morvantis::kit
