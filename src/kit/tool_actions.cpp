// The commands for texts, tunes, story tables, the palette, slots and whole directories.
#include <cmath>
#include <fstream>

#include "common/quote_input.h"
#include "common/replace_file.h"
#include "game/story/chapter0_tables.h"
#include "kit/data_dir_check.h"
#include "kit/decompile_names.h"
#include "kit/graph_drawing.h"
#include "kit/inline_texts.h"
#include "kit/message_source.h"
#include "kit/output_files.h"
#include "kit/palette_source.h"
#include "kit/score_render.h"
#include "kit/score_source.h"
#include "kit/slot_text.h"
#include "kit/source_checks.h"
#include "kit/story_analysis.h"
#include "kit/story_graph.h"
#include "kit/story_source.h"
#include "kit/text_fit.h"
#include "kit/tool_actions_support.h"
#include "kit/tool_command_line.h"
#include "kit/web_publish.h"

namespace morvantis::kit {

FileRead read_command_input(const Invocation& in, const std::string& path, std::size_t limit) {
    if (in.inputs == nullptr) return read_bounded_file(path, limit);
    // The path is looked up just as the command was given it, so another spelling of the same file
    // is not matched up here.
    const auto found = in.inputs->find(path);
    // A build that did not read an input leaves its step's key without it: refused, never read behind
    // the key's back.
    if (found == in.inputs->end()) return {std::nullopt, "was not read by the build"};
    // The caller's limit holds for recorded content as well, so a build does not get round the
    // bound a disk read would have.
    return within_limit(found->second, limit);
}

// Turns the reader's plain reason into a Problem that names the path, so a caller can pass it
// straight to fail.
Result<Bytes> read_input(const Invocation& in, const std::string& path, std::size_t limit) {
    const FileRead file = read_command_input(in, path, limit);
    if (!file.bytes) return file_problem(path, "cannot read: " + file.problem);
    return Bytes(file.bytes->begin(), file.bytes->end());
}

// An empty result means success. In a build nothing reaches the disk here: the bytes wait in the
// map under their path, and a second output for the same path replaces the first.
std::optional<Problem> write_command_output(const Invocation& in, const std::string& path,
                                            const Bytes& bytes) {
    if (in.outputs == nullptr) return write_output(path, bytes);
    (*in.outputs)[path] = bytes;
    return std::nullopt;
}

// Returns the exit code so that a command can report and leave in one statement, "return fail(in,
// problem)".
int fail(const Invocation& in, const Problem& problem) {
    *in.err << problem.describe() << "\n";
    return exit_problems;
}

// The result is exit_done whatever was printed, so a command with more to do may ignore it and go
// on, as story_graph does.
int written(const Invocation& in, const std::string& path, const std::string& what) {
    // An output on standard output is the data alone: no report is mixed into it.
    if (path != "-") *in.out << "wrote " << quote_input(path, quoted_path_chars) << ": " << what << "\n";
    return exit_done;
}

namespace {

// Reads the input, turns it into the output with `make`, writes the output whole.
template <typename Make>
int transform_file(const Invocation& in, Make make, std::size_t limit = default_read_limit) {
    // Both arguments are indexed without a check: the caller must have made sure that there are
    // two.
    const std::string& input = in.arguments[0];
    const std::string& output = in.arguments[1];
    auto bytes = read_input(in, input, limit);
    if (!bytes.ok()) return fail(in, bytes.problem());
    std::string what;
    // The converter fills `what` for the closing report, and it is read only after success, so a
    // converter that fails may leave it empty.
    Result<Bytes> made = make(bytes.value(), input, what);
    if (!made.ok()) return fail(in, made.problem());
    // Reached only with a finished result: a refused input leaves whatever the output path held
    // before untouched.
    if (auto problem = write_command_output(in, output, made.value())) return fail(in, *problem);
    return written(in, output, what);
}

// Copies byte for byte, with no change of encoding or line ends.
Bytes text_bytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// 1 gives "1 message", 0 and 2 give "0 messages" and "2 messages". Only an "s" is added, so
// `thing` must be a word that forms its plural that way.
std::string count_of(std::size_t n, const std::string& thing) {
    return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

}  // namespace

// Compiles in three stages: parse and collect every problem, refuse an empty set, then note texts
// off the text area before the bytes are made. The notes go to the error stream and do not change
// the exit code.
int messages_compile(const Invocation& in) {
    return transform_file(
        in, [&in](const Bytes& source, const std::string& file, std::string& what) -> Result<Bytes> {
            std::vector<Problem> all;
            // A build gives a chapter's messages its story source too: the texts written at the scenes.
            std::optional<std::string> story;
            const auto story_file = in.options.find("story");
            if (story_file != in.options.end())
                story = read_command_input(in, story_file->second, default_read_limit).bytes;
            auto set = chapter_message_set(std::string(as_text(source)), file, story,
                                           story ? story_file->second : std::string(), &all);
            if (!set.ok()) {
                // Every problem is told; the last one is the command's.
                for (std::size_t i = 0; i + 1 < all.size(); ++i) *in.err << all[i].describe() << "\n";
                // Needs at least one entry in `all`. With three problems the loop prints the first
                // two and transform_file's fail prints the third, so none is told twice.
                return all.back();
            }
            // Every chapter shows its save and load prompts, and the titles one title a chapter: a file
            // without a message is never one the game can use (an empty file is also what an editor
            // leaves for a moment while it writes one in place).
            if (set.value().messages.empty()) {
                return file_problem(file,
                                    "holds no message, and the game shows one from every message file (a "
                                    "chapter's save and load prompts, the titles)");
            }
            // The game prints a text wherever its moves put it, so a text off the text area is told, not
            // refused: whether it matters depends on the page that shows it, which build and check judge
            // (a build, which runs this, judges it after, at the page's source).
            if (in.outputs == nullptr)
                for (const Problem& p : messages_off_the_text_area(set.value(), file))
                    *in.err << "note: " << p.describe() << "\n";
            const Bytes out = message_set_file(set.value());
            // The byte count is that of the whole output file, not of the texts alone.
            what = count_of(set.value().messages.size(), "message") + ", " + std::to_string(out.size()) +
                   " bytes";
            return out;
        });
}

// Reads under message_file_limit rather than the default limit, since the input is a data file and
// not a source.
int messages_decompile(const Invocation& in) {
    return transform_file(
        in,
        [](const Bytes& file_bytes, const std::string& file, std::string& what) -> Result<Bytes> {
            auto set = read_message_file(file_bytes, file);
            if (!set.ok()) return set.problem();
            what = count_of(set.value().messages.size(), "message");
            // Named as the story decompiled beside it names them: the same record, the same bytes.
            const StoryNames names = complete_names(names_for_data_file(file), nullptr, &set.value());
            // Only the message names are passed on; the other kinds in `names` have no place in a
            // message source.
            return text_bytes(print_message_source(set.value(), names.messages));
        },
        message_file_limit);
}

// Unlike the message and story compilers, this one has no list of problems to print: the parser's
// single problem is the whole report.
int music_compile(const Invocation& in) {
    return transform_file(
        in, [](const Bytes& source, const std::string& file, std::string& what) -> Result<Bytes> {
            auto score = parse_score_source(as_text(source), file);
            if (!score.ok()) return score.problem();
            // The count is of bytes in the event stream, not of notes or events, hence "event
            // byte".
            what = count_of(score.value().events.size(), "event byte");
            return score_set_file(score.value());
        });
}

int music_decompile(const Invocation& in) {
    return transform_file(
        in,
        [](const Bytes& file_bytes, const std::string& file, std::string& what) -> Result<Bytes> {
            auto score = read_score_file(file_bytes, file);
            if (!score.ok()) return score.problem();
            what = count_of(score.value().events.size(), "event byte");
            return text_bytes(print_score_source(score.value()));
        },
        score_file_limit);
}

int music_render(const Invocation& in) {
    // at() throws when the option is absent, so the command line must have required --seconds
    // before this runs.
    const std::string& seconds_text = in.options.at("seconds");
    double seconds = 0;
    try {
        std::size_t used = 0;
        seconds = std::stod(seconds_text, &used);
        // stod stops at the first character it cannot use. "12abc" gives 12 with `used` at 2, not
        // 5, so it becomes -1 and is refused below.
        if (used != seconds_text.size()) seconds = -1;
    } catch (const std::exception&) {
        // stod throws both for text with no number and for a value out of range; both end in the
        // same refusal as a bad number.
        seconds = -1;
    }
    // Written as a negated range so that NaN is refused too: stod accepts "nan", and every
    // comparison with it is false, so testing "seconds <= 0 || seconds > 3600" would let it
    // through. 3600 itself is allowed, 0 is not.
    if (!(seconds > 0 && seconds <= 3600)) {
        *in.err << "morvantis-tool: --seconds takes a number of seconds above 0 and up to 3600, not \""
                << quote_input(seconds_text) << "\"\n";
        return exit_usage;
    }
    auto bytes = read_input(in.arguments[0], score_file_limit);
    if (!bytes.ok()) return fail(in, bytes.problem());
    auto score = read_score_file(bytes.value(), in.arguments[0]);
    if (!score.ok()) return fail(in, score.problem());
    // The renderer is given the output path itself, so no bytes come back to be written here, and
    // only its tick count is used.
    auto run = render_score(score.value(), seconds, in.arguments[1]);
    if (!run.ok()) return fail(in, run.problem());
    return written(in, in.arguments[1], count_of(run.value().ticks, "tick") + " of the timer");
}

int story_compile(const Invocation& in) {
    return transform_file(
        in, [&in](const Bytes& source, const std::string& file, std::string& what) -> Result<Bytes> {
            std::vector<Problem> all;
            // The context comes from the source's own directory, so the same story text can
            // compile in one place and be refused in another where a message or picture it uses is
            // absent.
            auto story = parse_story_source(as_text(source), file, story_context_beside(file), &all);
            if (!story.ok()) {
                // Prints all but the last problem, which is returned for fail to print. Writing i
                // + 1 < size() keeps the unsigned arithmetic from wrapping on an empty list.
                for (std::size_t i = 0; i + 1 < all.size(); ++i) *in.err << all[i].describe() << "\n";
                return all.back();
            }
            what = std::to_string(story_file_size) + " bytes";
            // Only the four tables go into the file. Names, line places and dead-end marks stay
            // behind, and the page-move findings are told by story_check, not here.
            return story_bytes(story.value().story);
        });
}

int story_decompile(const Invocation& in) {
    // With --builtin the one argument is the output; without it, a single argument lacks its
    // partner. "--builtin OUT" compares true with true and passes, while "--builtin A B" and a
    // lone "FILE.dat" each differ and are refused.
    if (in.has("builtin") != (in.arguments.size() == 1)) {
        *in.err << "morvantis-tool: story decompile takes FILE.dat SOURCE, or --builtin SOURCE\n";
        return exit_usage;
    }
    if (in.has("builtin")) {
        // The initialisers follow the member order of ChapterStory: actors, image sets, hotspots,
        // scenes.
        const ChapterStory builtin{chapter0_actors(), chapter0_image_sets(), chapter0_hotspots(),
                                   chapter0_scenes()};
        // The heading starts with "#", a comment in the story language, so the text can still be
        // parsed as a source.
        const std::string source =
            "# Chapter 0's built-in tables: the game plays these, and no story file changes them.\n" +
            print_story_source(builtin);
        if (auto problem = write_output(in.arguments[0], source)) return fail(in, *problem);
        return written(in, in.arguments[0], "chapter 0's built-in tables as a story source");
    }
    return transform_file(
        in,
        [&in](const Bytes& file_bytes, const std::string& file, std::string& what) -> Result<Bytes> {
            auto story = read_story_file(file_bytes, file);
            if (!story.ok()) return story.problem();
            what = "the story source";
            // Names are judged by where the output will stand, not by where the data file is:
            // print_story_source leaves it to its caller to keep only the message and picture
            // names that a reader of the output can resolve.
            const StoryNames names = names_readable_at(names_for_data_file(file), in.arguments[1]);
            return text_bytes(print_story_source(story.value(), names));
        },
        story_file_limit);
}

// Prints page-move findings, then page-move notes, then the findings of the table check. Only
// those that are not notes are counted, and that count alone decides the exit code.
int story_check(const Invocation& in) {
    const std::string& file = in.arguments[0];
    // This chooses the read limit only; load_story decides for itself, by name or bytes, whether
    // it has a source or a data file.
    const bool binary = file.size() >= 4 && (file.ends_with(".dat") || file.ends_with(".DAT"));
    auto bytes = read_input(file, binary ? story_file_limit : default_read_limit);
    if (!bytes.ok()) return fail(in, bytes.problem());
    auto story = load_story(bytes.value(), file);
    if (!story.ok()) return fail(in, story.problem());
    const std::vector<StoryFinding> found = check_story(story.value().story, story.value().names);
    std::size_t problems = 0;
    for (const Problem& p : story.value().move_findings) {
        *in.out << p.describe() << "\n";
        ++problems;
    }
    // Taken by value because the text is changed before printing; the loaded story keeps its own.
    for (Problem p : story.value().move_notes) {
        p.text = "note: " + p.text;
        *in.out << p.describe() << "\n";
    }
    for (const StoryFinding& f : found) {
        const int line = story_record_line(story.value(), f.record);
        const std::string at = line == 0 ? "" : ":" + std::to_string(line);
        *in.out << file << at << ": " << f.record << ": " << (f.note ? "note: " : "") << f.text << "\n";
        if (!f.note) ++problems;
    }
    // A story with notes alone still ends in "no problems" and exit_done, after its notes.
    if (problems == 0) {
        *in.out << file << ": no problems\n";
        return exit_done;
    }
    *in.out << file << ": " << count_of(problems, "problem") << "\n";
    return exit_problems;
}

namespace {

// A message file or source, told apart by what it starts with: a source's first line is text.
Result<MessageSet> read_messages(const std::string& file) {
    auto bytes = read_input(file);
    if (!bytes.ok()) return bytes.problem();
    // The last four characters of the name decide, in lower case only; the content is not looked
    // at. The size test comes first because size() - 4 would wrap on a shorter name and make
    // compare throw.
    const bool binary = file.size() >= 4 && file.compare(file.size() - 4, 4, ".bin") == 0;
    return binary ? read_message_file(bytes.value(), file)
                  : parse_message_source(as_text(bytes.value()), file);
}

}  // namespace

// OUT.dot, and the drawings --png and --svg ask for, each through the kit's writer; "-" is standard
// output, for one of them.
int story_graph(const Invocation& in) {
    // Holds at most two entries, png before svg whatever order the options were given in; the
    // duplicate test below counts on that limit.
    std::vector<std::pair<std::string, std::string>> drawings;  // format, output
    for (const char* format : {"png", "svg"})
        if (in.has(format)) drawings.emplace_back(format, in.options.at(format));
    const std::string& dot_out = in.arguments[1];
    for (std::size_t a = 0; a < drawings.size(); ++a) {
        const std::string& out = drawings[a].second;
        std::string reason;
        // Each drawing is compared with OUT.dot, and the second with the first as well, which
        // covers every pair of three outputs. Without this a later output would replace an earlier
        // one.
        if (same_output(out, dot_out) || (a == 1 && same_output(out, drawings[0].second)))
            return fail(in, file_problem(out, "is named for two of the graph's outputs"));
        // Tried before anything is drawn or written, as OUT.dot is when it is written.
        if (ReplacementFile probe; out != "-" && !probe.open(out, reason))
            return fail(in, file_problem(out, "cannot write: " + reason));
    }
    std::optional<MessageSet> messages;
    if (in.has("messages")) {
        auto read = read_messages(in.options.at("messages"));
        if (!read.ok()) return fail(in, read.problem());
        // Moved out because `read` ends with this block, while the graph below needs the messages.
        messages = std::move(read).value();
    }
    auto bytes = read_input(in.arguments[0]);
    if (!bytes.ok()) return fail(in, bytes.problem());
    auto story = load_story(bytes.value(), in.arguments[0]);
    if (!story.ok()) return fail(in, story.problem());
    const std::string dot =
        story_graph_dot(story.value().story, story.value().names, messages ? &*messages : nullptr);
    // The graph text is written before any drawing is tried, so it remains for the user when
    // Graphviz cannot draw it.
    if (auto problem = write_output(dot_out, dot)) return fail(in, *problem);
    written(in, dot_out, "Graphviz graph");
    for (const auto& [format, out] : drawings) {
        // Made anew for each format, so no drawing starts with the bytes of the one before.
        std::string drawing;
        if (auto problem = draw_graph(dot, format, drawing)) {
            *in.err << "morvantis-tool: " << *problem << "\n";
            // Outputs already written stay: if the svg fails after the png, the dot file and the
            // png are kept.
            return exit_problems;
        }
        if (auto problem = write_output(out, drawing)) return fail(in, *problem);
        written(in, out, "the graph drawn by Graphviz as " + format);
    }
    return exit_done;
}

int palette_compile(const Invocation& in) {
    return transform_file(
        in, [](const Bytes& source, const std::string& file, std::string& what) -> Result<Bytes> {
            auto palette = parse_palette_source(as_text(source), file);
            if (!palette.ok()) return palette.problem();
            what = "two dithering tables, 64 bytes";
            // The parsed palette is already the file's content, copied without a header.
            return Bytes(palette.value().begin(), palette.value().end());
        });
}

int palette_decompile(const Invocation& in) {
    return transform_file(
        in,
        [](const Bytes& file_bytes, const std::string& file, std::string& what) -> Result<Bytes> {
            auto palette = read_palette_file(file_bytes, file);
            if (!palette.ok()) return palette.problem();
            what = "the palette source";
            return text_bytes(print_palette_source(palette.value()));
        },
        palette_file_limit);
}

// A slot that is described but not accepted still has its report printed, and only the exit code
// tells the difference. When describe_slot itself fails, there is no report, just the problem.
int slot_show(const Invocation& in) {
    auto bytes = read_input(in.arguments[0], slot_file_limit);
    if (!bytes.ok()) return fail(in, bytes.problem());
    auto report = describe_slot(bytes.value(), in.arguments[0]);
    if (!report.ok()) return fail(in, report.problem());
    *in.out << report.value().text;
    return report.value().accepted ? exit_done : exit_problems;
}

// Every finding counts as a problem here; there are no notes that leave the exit code alone, as
// there are in story_check.
int check_directory(const Invocation& in) {
    const std::vector<DirFinding> found =
        check_data_directory(in.arguments[0], in.has("source") ? in.options.at("source") : "");
    for (const DirFinding& f : found) *in.out << f.describe() << "\n";
    if (found.empty()) {
        *in.out << in.arguments[0] << ": every file of chapters 0-4 and 6-9 is there and well formed\n";
        return exit_done;
    }
    *in.out << in.arguments[0] << ": " << count_of(found.size(), "problem") << "\n";
    return exit_problems;
}

int publish_comic_page(const Invocation& in) {
    // The engine directory starts as the default, and --engine replaces it below. All options must
    // be in the request before publish_comic is called.
    PublishRequest request{in.arguments[0], in.arguments[1], default_engine_directory()};
    if (in.has("engine")) request.engine_directory = in.options.at("engine");
    if (in.has("title")) request.title = in.options.at("title");
    request.single_file = in.has("single-file");
    auto published = publish_comic(request);
    if (!published.ok()) return fail(in, published.problem());
    const std::size_t count = published.value().written.size();
    // The result is ignored because the tidying is still to be told: files removed since the last
    // publish, then notes. Neither changes the exit code.
    written(in, in.arguments[1],
            request.single_file ? "the comic as one page" : count_of(count, "file") + " of the comic's page");
    for (const std::string& path : published.value().tidied.removed)
        *in.out << "removed " << quote_input(path, quoted_path_chars)
                << ": the last publish wrote it and this one does not\n";
    for (const std::string& note : published.value().tidied.notes) *in.out << note << "\n";
    return exit_done;
}

}  // namespace morvantis::kit
