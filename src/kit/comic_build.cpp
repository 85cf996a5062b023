#include "kit/comic_build.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "kit/name_record.h"
#include "kit/output_files.h"
#include "kit/tool_command_line.h"

namespace morvantis::kit {

namespace {

namespace fs = std::filesystem;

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
    for (const std::string& place : {join(source, name), join(join(source, "art"), name)}) {
        std::error_code ec;
        if (fs::is_regular_file(place, ec)) return place;
    }
    return "";
}

// Pictures whose colours are compared with the author's colours when there are some, otherwise with
// what the compiled palette's table for `chapter` shows.
void set_colours(BuildStep& step, const std::string& source, const std::string& data, int chapter) {
    step.colours = colours_file(source, chapter < 0 || second_table(chapter));
    if (!step.colours.empty()) {
        step.extra.push_back(step.colours);
        return;
    }
    step.palette = join(data, "Palette.dat");
    step.extra.push_back(join(source, "palette.txt"));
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

using Hash = std::uint64_t;

Hash fnv(Hash h, const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    return h;
}

Hash fnv(Hash h, const std::string& text) {
    h = fnv(h, text.data(), text.size());
    return fnv(h, "\0", 1);
}

constexpr Hash fnv_start = 0xcbf29ce484222325ull;

// What a step reads, as one number: the command and its options, and each input's name and content.
// A missing input gives its own number, so that the step runs and names the file.
Hash step_key(const BuildStep& step) {
    Hash h = fnv(fnv_start, step.command);
    h = fnv(h, step.colours);
    h = fnv(h, step.palette);
    h = fnv(h, std::to_string(step.chapter));
    auto add_file = [&h](const std::string& path) {
        h = fnv(h, path);
        const Result<Bytes> bytes = read_input(path);
        if (!bytes.ok()) {
            h = fnv(h, "missing");
            return;
        }
        h = fnv(h, bytes.value().data(), bytes.value().size());
        h = fnv(h, std::to_string(bytes.value().size()));
    };
    for (const std::string& input : step.inputs) add_file(input);
    for (const std::string& input : step.extra) add_file(input);
    return h;
}

std::optional<Hash> file_hash(const std::string& path) {
    const Result<Bytes> bytes = read_input(path);
    if (!bytes.ok()) return std::nullopt;
    return fnv(fnv_start, bytes.value().data(), bytes.value().size());
}

struct Recorded {
    Hash key = 0;
    Hash output = 0;
};
using BuildRecord = std::map<std::string, Recorded>;

BuildRecord read_build_record(const std::string& path) {
    BuildRecord record;
    const Result<Bytes> bytes = read_input(path);
    if (!bytes.ok()) return record;
    std::istringstream in(as_text(bytes.value()));
    std::string name;
    Recorded r;
    while (in >> name >> std::hex >> r.key >> r.output) record[name] = r;
    return record;
}

std::string print_build_record(const BuildRecord& record) {
    std::ostringstream out;
    for (const auto& [name, r] : record) out << name << ' ' << std::hex << r.key << ' ' << r.output << '\n';
    return out.str();
}

int run_step(const BuildStep& step, const std::string& output, std::ostream& out, std::ostream& err) {
    Invocation in;
    in.out = &out;
    in.err = &err;
    if (!step.colours.empty()) in.options["colours"] = step.colours;
    if (!step.palette.empty()) in.options["palette"] = step.palette;
    if (step.chapter >= 0) in.options["chapter"] = std::to_string(step.chapter);
    if (step.command == "bank build") {
        in.arguments.push_back(output);
        in.arguments.insert(in.arguments.end(), step.inputs.begin(), step.inputs.end());
        return bank_build(in);
    }
    in.arguments = {step.inputs.empty() ? std::string() : step.inputs[0], output};
    if (step.command == "palette compile") return palette_compile(in);
    if (step.command == "picture encode") return picture_encode(in);
    if (step.command == "messages compile") return messages_compile(in);
    if (step.command == "music compile") return music_compile(in);
    return story_compile(in);
}

}  // namespace

std::vector<BuildStep> comic_build_steps(const std::string& source, const std::string& data) {
    std::vector<BuildStep> steps;
    steps.push_back({"Palette.dat", "palette compile", {join(source, "palette.txt")}, {}, "", "", -1});
    for (const auto& [output, picture] :
         {std::pair{"garde0.bin", "title.png"}, {"final1.bin", "ending.png"}}) {
        BuildStep step{output, "picture encode", {join(source, picture)}, {}, "", "", -1};
        set_colours(step, source, data, -1);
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
        set_colours(opening, source, data, n);
        steps.push_back(opening);
        // The folder: each picture takes the number in its file name.
        BuildStep pictures{"image" + digit + ".bin",
                           "bank build",
                           {join(folder, "pictures")},
                           pictures_in(join(folder, "pictures")),
                           "",
                           "",
                           -1};
        set_colours(pictures, source, data, n);
        steps.push_back(pictures);
        steps.push_back(
            {"texte" + digit + ".bin", "messages compile", {join(folder, "messages.txt")}, {}, "", "", -1});
        steps.push_back(
            {"music" + digit + ".bin", "music compile", {join(folder, "music.txt")}, {}, "", "", -1});
        // The story refers to the chapter's messages and pictures by name and checks they are there.
        std::vector<std::string> referred = pictures_in(join(folder, "pictures"));
        referred.push_back(join(folder, "messages.txt"));
        if (n != 0)
            steps.push_back(
                {"str" + digit + ".dat", "story compile", {join(folder, "story.txt")}, referred, "", "", -1});
    }
    return steps;
}

BuildSummary build_comic(const std::string& source, const std::string& data, std::ostream& out) {
    BuildSummary summary;
    std::error_code ec;
    fs::create_directories(data, ec);
    if (!fs::is_directory(data, ec)) {
        summary.problems.push_back(data + ": cannot make this directory");
        return summary;
    }
    const std::string record_path = join(data, build_record_name);
    const BuildRecord before = read_build_record(record_path);
    BuildRecord after;
    for (const BuildStep& step : comic_build_steps(source, data)) {
        const std::string output = join(data, step.output);
        // The inputs' names are part of it: a picture added to a bank or taken out changes the bank.
        const Hash key = step_key(step);
        const auto known = before.find(step.output);
        const std::optional<Hash> now = file_hash(output);
        if (known != before.end() && known->second.key == key && now && *now == known->second.output) {
            after[step.output] = known->second;
            ++summary.unchanged;
            continue;
        }
        std::ostringstream problems;
        if (run_step(step, output, out, problems) != exit_done) {
            std::istringstream lines(problems.str());
            std::string line;
            while (std::getline(lines, line)) summary.problems.push_back(line);
            continue;
        }
        summary.rebuilt.push_back(step.output);
        if (const std::optional<Hash> written = file_hash(output)) after[step.output] = {key, *written};
    }
    if (after.size() != before.size() || print_build_record(after) != print_build_record(before)) {
        if (auto problem = write_output(record_path, print_build_record(after)))
            summary.problems.push_back(problem->describe());
    }
    // The story's names, for the game's --start and --flags.
    if (const std::string problem = write_name_record(source, data); !problem.empty())
        summary.problems.push_back(problem);
    summary.findings = check_data_directory(data);
    return summary;
}

}  // namespace morvantis::kit
