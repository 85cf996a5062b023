/*
 * Turns the game's command line into a CommandLine and words the help and the notes on keys, key
 * scripts and exit status. One table pairs each option with the function that stores its value:
 * the options are parsed against that table, the matching functions fill the CommandLine, and
 * checks that span several options follow. A start point given in numbers is settled during
 * parsing. One that uses names is only marked, and read_start has to be called again with the
 * names once the data directory is known.
 */
#include "programs/morvantis/command_line.h"

#include <charconv>
#include <functional>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

#include "common/near_name.h"
#include "common/quote_input.h"
#include "common/replace_file.h"
#include "game/record/rules.h"
#include "game/record/story_records.h"
#include "host/key_script_grammar.h"
#include "host/player_options.h"

namespace morvantis {

namespace {

using options::Kind;
using options::Value;

// The largest amount whose bytes still fit the memory model's 32-bit count.
constexpr std::uint32_t max_memory_kb = std::numeric_limits<std::uint32_t>::max() / 1024;

// A whole decimal number, or nullopt.
std::optional<long> whole_number(std::string_view text) {
    // At most six characters, so the largest value is 999999, which fits a long. Longer texts are
    // refused even when they are only leading zeros, such as "0000001".
    if (text.empty() || text.size() > 6) return std::nullopt;
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number has to use up the whole text: "12a" is read as 12 but stops at the "a", so it is
    // refused. A minus sign is read by from_chars and then refused by the sign test.
    if (error != std::errc{} || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

// Empty parts are kept, so "3::2" gives "3", "" and "2", and an empty text gives one empty part.
// The parts are views into the text, which has to outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t at = 0;;) {
        const std::size_t next = text.find(separator, at);
        parts.push_back(text.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
        if (next == std::string_view::npos) return parts;
        at = next + 1;
    }
}

// A name rather than a number (an empty value is a number left out, which the limits refuse).
bool is_name(std::string_view text) {
    // One character outside 0-9 is enough, so "2b" and "-1" count as names and are looked up, not
    // read as numbers.
    return text.find_first_not_of("0123456789") != std::string_view::npos;
}

// The names `names` holds for `chapter`, for a near miss's "did you mean".
template <typename Number>
std::vector<std::string> names_in(const std::map<std::pair<int, std::string>, Number>& names, int chapter) {
    std::vector<std::string> known;
    // A key is a chapter with a name, so only names that would work in this chapter are offered.
    for (const auto& [key, number] : names)
        if (key.first == chapter) known.push_back(key.second);
    return known;
}

// Starts with a space, as it is joined straight to the end of an error for which no near name was
// found.
std::string names_file_note() {
    return std::string(" (the names are in the data directory's ") + start_names_file +
           ", which morvantis-tool build writes)";
}

}  // namespace

// --start CHAPTER[:ACTOR[:PAGE]] and --flags N,N,...: each value within the story's limits. The actor,
// the page (as the scene it shows) and the flags may be the story's names; without `names` such a start
// is left for later (start_needs_names), when the data directory is known.
std::optional<CommandLineError> read_start(CommandLine& c, const StartNames* names) {
    // These are views into the command line's own texts. Only its other fields are written below,
    // so they stay valid.
    const std::string_view start = c.start_text, flags = c.flags_text;
    const std::vector<std::string_view> parts = split(start, ':');
    if (parts.size() > 3)
        return CommandLineError{"--start takes CHAPTER[:ACTOR[:PAGE]], not \"" + quote_input(start) + "\""};
    bool named = false;
    // Counting starts at 1 because the chapter is always a number; a word in its place is refused
    // further down as outside the limits.
    for (std::size_t k = 1; k < parts.size(); ++k) named = named || is_name(parts[k]);
    if (!flags.empty())
        for (const std::string_view f : split(flags, ',')) named = named || is_name(f);
    // Only the number of parts has been checked by now. A text such as "5:guard" passes here, and
    // its unplayed chapter is refused on the second call, when the names are there.
    if (named && !names) {
        c.start_needs_names = true;
        return std::nullopt;
    }
    struct Part {
        const char* name;
        long low, high;
    };
    // The rows stand in the order of the parts, so one index serves the parts, these limits and
    // the values.
    const Part limits[] = {{"chapter", 0, last_chapter}, {"actor", 1, actor_count}, {"page", 1, scene_count}};
    // What is left out keeps these values: "--start 3" gives chapter 3, actor 0 and page 1. Actors
    // are numbered from 1, so 0 means that none was given.
    long values[3] = {0, 0, 1};
    int first_scene = 0;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const Part& p = limits[k];
        if (k > 0 && is_name(parts[k])) {
            // The parts are read from left to right, so the chapter is already settled when a name
            // is looked up under it. The names are present here, since a named start without them
            // has returned above.
            const std::pair key{int(values[0]), std::string(parts[k])};
            if (k == 1 && names->actors.count(key)) {
                values[k] = names->actors.at(key).number;
                first_scene = names->actors.at(key).first_scene;
                continue;
            }
            if (k == 2 && names->scenes.count(key)) {
                // A scene's name becomes a page by its distance from the first scene of the named
                // actor's thread: if the thread begins at scene 12, scene 14 is page 14 - 12 + 1 =
                // 3. Scene 10 would give -1, which the next test refuses.
                values[k] = names->scenes.at(key) - first_scene + 1;
                if (values[k] < 1 || values[k] > scene_count)
                    return CommandLineError{"--start: scene \"" + std::string(parts[k]) +
                                            "\" is not in the actor's thread, which begins at scene " +
                                            std::to_string(first_scene)};
                continue;
            }
            // Reached only when the chapter does not hold the name. The names it does hold are
            // searched for a close one, and without any the error says where the names are listed.
            const std::vector<std::string> known =
                k == 1 ? names_in(names->actors, int(values[0])) : names_in(names->scenes, int(values[0]));
            const std::string near = did_you_mean(parts[k], known);
            return CommandLineError{"--start: chapter " + std::to_string(values[0]) + " has no " +
                                    (k == 1 ? "actor" : "scene") + " named \"" + std::string(parts[k]) +
                                    "\"" + (near.empty() ? names_file_note() : near)};
        }
        // An empty part also comes this way, as it is no name: "3:" has an empty actor, which
        // gives no number and is refused.
        const std::optional<long> n = whole_number(parts[k]);
        // The range is tested before the cast to 16 bits, so 65539 is refused and does not wrap
        // round to chapter 3. The range alone would let chapter 5 through, which is not played,
        // hence the extra test for the chapter.
        if (!n || *n < p.low || *n > p.high || (k == 0 && !is_played_chapter(std::uint16_t(*n))))
            return CommandLineError{"--start: " + std::string(p.name) + " \"" + quote_input(parts[k]) +
                                    "\" is outside the story's limits (" +
                                    (k == 0 ? std::string("chapters 0-4 and 6-9")
                                            : std::to_string(p.low) + "-" + std::to_string(p.high)) +
                                    ")"};
        values[k] = *n;
    }
    StartPoint point;
    point.chapter = std::uint16_t(values[0]);
    point.actor = std::uint8_t(values[1]);
    point.page = std::uint8_t(values[2]);
    // An empty text means no flags. Splitting it would give one empty part, which would be refused
    // as a flag.
    if (!flags.empty()) {
        for (const std::string_view f : split(flags, ',')) {
            if (is_name(f)) {
                // Flag names belong to a chapter too, so the same name under another chapter is
                // not found.
                const auto found = names->flags.find({int(values[0]), std::string(f)});
                if (found == names->flags.end()) {
                    const std::string near = did_you_mean(f, names_in(names->flags, int(values[0])));
                    return CommandLineError{"--flags: chapter " + std::to_string(values[0]) +
                                            " has no flag named \"" + std::string(f) + "\"" +
                                            (near.empty() ? names_file_note() : near)};
                }
                point.flags.push_back(std::uint8_t(found->second));
                continue;
            }
            const std::optional<long> n = whole_number(f);
            // Flags count from 1, so 0 is refused, and flag_count itself is already one too many.
            // A flag given twice is kept twice.
            if (!n || *n < 1 || *n >= flag_count)
                return CommandLineError{"--flags: flag \"" + quote_input(f) +
                                        "\" is outside the story's limits (1-" +
                                        std::to_string(flag_count - 1) + ")"};
            point.flags.push_back(std::uint8_t(*n));
        }
    }
    // The start is stored only after every part and flag has passed, so an error above leaves the
    // earlier one untouched. Clearing the mark shows that a start put off by the first call is now
    // settled.
    c.start = point;
    c.start_needs_names = false;
    return std::nullopt;
}

namespace {

// Two outputs that name one file (or standard output) would each spoil the other.
std::optional<CommandLineError> output_named_twice(const CommandLine& c) {
    const std::pair<const char*, const std::string*> outputs[] = {
        {"--screen-png", &c.screen_png},   {"--screen-raw", &c.screen_raw},
        {"--state-json", &c.state_json},   {"--audio-wav", &c.audio_wav},
        {"--speaker-log", &c.speaker_log}, {"--frames", &c.frames_directory},
        {"--coverage", &c.coverage},       {"--record", &c.window.record_path}};
    // Each pair is compared once, since the inner loop begins after the outer one's row. An empty
    // text is an output that was not asked for and clashes with nothing. A new output option needs
    // a row above, or its clashes go unseen.
    for (std::size_t a = 0; a < std::size(outputs); ++a) {
        if (outputs[a].second->empty()) continue;
        for (std::size_t b = a + 1; b < std::size(outputs); ++b)
            if (!outputs[b].second->empty() && same_output(*outputs[a].second, *outputs[b].second))
                return CommandLineError{std::string(outputs[a].first) + " and " + outputs[b].first +
                                        " both name \"" + quote_input(*outputs[b].second, quoted_path_chars) +
                                        "\": each output needs a file of its own"};
    }
    return std::nullopt;
}

// An option and what it sets.
struct Setting {
    options::Option option;
    // The value is read from the member that suits the option's kind: the text, the number, or for
    // a choice the index of the chosen word. With the words "waits" and "pages", "pages" arrives
    // as 1.
    std::function<void(CommandLine&, const Value&)> set;
};

// The player's choices (host/player_options.h), which set the window's options.
std::vector<Setting> player_settings() {
    std::vector<Setting> rows;
    // The function stored for each row keeps a reference to that row, so the player's options must
    // stay in place for as long as the table in settings() does, which is the whole run.
    for (const host::PlayerOption& row : host::player_options())
        rows.push_back({row.option, [&row](CommandLine& c, const Value& v) {
                            const bool flag = row.option.kind == Kind::flag;
                            // The row's setter takes one number whatever the kind: 1 for a flag,
                            // the word's index for a choice and the parsed number otherwise. The
                            // text is passed along in each case.
                            row.set(c.window,
                                    flag                              ? 1
                                    : row.option.kind == Kind::choice ? std::uint32_t(v.word)
                                                                      : v.number,
                                    v.text);
                        }});
    return rows;
}

// Built on the first call and kept, so later calls return the same rows. A row's position matters,
// because parse_command_line finds the function to run by index.
const std::vector<Setting>& settings() {
    static const std::vector<Setting> table = [] {
        std::vector<Setting> rows = {
            {{.name = "--data",
              .kind = Kind::text,
              .value_name = "DIR",
              .help = "directory holding the data files and the saved-game slot files: the game's\n"
                      "\"current directory\". Default: the current directory if it holds a comic, else the\n"
                      "installed demo comic. Saved games go to $XDG_DATA_HOME/morvantis/ID, ID the comic's\n"
                      "own, when DIR is read-only."},
             [](CommandLine& c, const Value& v) {
                 c.data_directory = v.text;
                 // Kept apart from the path, so that naming a directory can be told from leaving
                 // the option out even when the path is the same.
                 c.data_given = true;
             }},
            {{.name = "--headless",
              .help = "no window and no audio device; virtual time; keys only from --keys."},
             [](CommandLine& c, const Value&) { c.headless = true; }},
            {{.name = "--keys",
              .kind = Kind::text,
              .value_name = "FILE",
              .help = "key script ('-' = standard input). In a window, scripted keys come first, then live "
                      "keys."},
             [](CommandLine& c, const Value& v) { c.keys_file = v.text; }},
            {{.name = "--screen-png",
              .kind = Kind::text,
              .value_name = "FILE",
              .help =
                  "at the end of the run: the 640x200 screen as an indexed PNG in the standard EGA colours."},
             [](CommandLine& c, const Value& v) { c.screen_png = v.text; }},
            {{.name = "--screen-raw",
              .kind = Kind::text,
              .value_name = "FILE",
              .help = "at the end of the run: 128,000 bytes, the colour number 0-15 of every pixel,\n"
                      "rows from the top, each row left to right."},
             [](CommandLine& c, const Value& v) { c.screen_raw = v.text; }},
            {{.name = "--state-json",
              .kind = Kind::text,
              .value_name = "FILE",
              .help = "at the end of the run: the story state and the engine's working state as JSON."},
             [](CommandLine& c, const Value& v) { c.state_json = v.text; }},
            {{.name = "--audio-wav",
              .kind = Kind::text,
              .value_name = "FILE",
              .help =
                  "headless: the speaker output over the virtual time, 16-bit mono PCM WAV at 48,000 Hz."},
             [](CommandLine& c, const Value& v) { c.audio_wav = v.text; }},
            {{.name = "--speaker-log",
              .kind = Kind::text,
              .value_name = "FILE",
              .help =
                  "headless: one line per timer tick, \"TICK DIVISOR\" with the divisor sounding when that\n"
                  "tick's handler has returned, or \"TICK -\" when the speaker is silent; TICK counts from "
                  "1."},
             [](CommandLine& c, const Value& v) { c.speaker_log = v.text; }},
            {{.name = "--frames",
              .kind = Kind::text,
              .value_name = "DIR",
              .help =
                  "headless: DIR/0001.png, 0002.png, ... one each time the game starts waiting for a key."},
             [](CommandLine& c, const Value& v) { c.frames_directory = v.text; }},
            {{.name = "--max-ticks",
              .kind = Kind::number,
              .value_name = "N",
              .low = 1,
              .high = std::numeric_limits<std::uint32_t>::max(),
              .help = "headless: the most virtual time a run may take, in timer ticks (default 1573040, 24 "
                      "hours);\n"
                      "a wait that would pass it ends the run with an error."},
             [](CommandLine& c, const Value& v) { c.max_ticks = v.number; }},
            {{.name = "--max-frames",
              .kind = Kind::number,
              .value_name = "N",
              .low = 1,
              .high = 100'000'000,
              .help = "headless: the most frames --frames writes (default 9999), named with as many digits\n"
                      "as N has (at least four); a run that would write more ends with an error."},
             [](CommandLine& c, const Value& v) { c.max_frames = v.number; }},
            {{.name = "--start",
              .kind = Kind::text,
              .value_name = "C[:A[:P]]",
              .help = "begin at chapter C's opening instead of the title; with an actor A, at A's page P\n"
                      "(default 1) as a loaded game shows it: A started and current, an actor chosen.\n"
                      "A and P may be names: the actor's, and the scene's that the page shows."},
             [](CommandLine& c, const Value& v) { c.start_text = v.text; }},
            {{.name = "--flags",
              .kind = Kind::text,
              .value_name = "N,N,...",
              .help = "with --start: the story flags (1-255, or their names) set when the run begins."},
             [](CommandLine& c, const Value& v) { c.flags_text = v.text; }},
            {{.name = "--frames-on",
              .kind = Kind::choice,
              .value_name = "W",
              .words = {"waits", "pages"},
              .help = "with --frames: waits, a frame at every wait for a key (default), or pages, only when\n"
                      "more than the pointer changed: a page, a choice, a chapter's opening, a prompt, the "
                      "ending."},
             [](CommandLine& c, const Value& v) { c.frames_on_pages = v.word == 1; }},
            {{.name = "--coverage",
              .kind = Kind::text,
              .value_name = "FILE",
              .help = "at the end of the run: JSON, for each chapter, of the pages, alternatives, choices,\n"
                      "messages and pictures shown, beside those the chapter's files hold."},
             [](CommandLine& c, const Value& v) { c.coverage = v.text; }},
            {{.name = "--memory-kb",
              .kind = Kind::number,
              .value_name = "N",
              .low = 0,
              .high = max_memory_kb,
              .help = "conventional memory free for the program's allocations, in KB (default 600)."},
             [](CommandLine& c, const Value& v) { c.memory_kb = v.number; }},
        };
        // The player's options go between the game's own and the closing --help and --version, and
        // the help receives them in this order.
        const std::vector<Setting> player = player_settings();
        rows.insert(rows.end(), player.begin(), player.end());
        // Without help of their own, these two share the help's last line.
        rows.push_back(
            {{.name = "--help", .alias = "-h"}, [](CommandLine& c, const Value&) { c.help = true; }});
        rows.push_back({{.name = "--version"}, [](CommandLine& c, const Value&) { c.version = true; }});
        return rows;
    }();
    return table;
}

// Where the help's text of each option starts, past the longest name and value, "--speaker-log FILE".
constexpr std::size_t help_column = 22;
// The notes below the options keep within 104 columns.
constexpr std::size_t usage_notes_width = 104;
// Where the keys' texts start in the notes, past the longest row of keys.
constexpr std::size_t keys_column = 38;
// How the key script's paragraph of the notes starts.
constexpr std::string_view key_script_heading = "Key script: ";

// The game takes no arguments, only options.
// A repeated option is refused, as the kit refuses one: a command line that says two things is a mistake.
const options::Conventions conventions{.most_arguments = 0, .repeats = false};

}  // namespace

std::span<const options::Option> command_line_options() {
    static const std::vector<options::Option> table = [] {
        std::vector<options::Option> options;
        // The order must stay that of settings(): an index the parser finds in this table is used
        // in that one. Leaving out or sorting a row here would run another option's function.
        for (const Setting& s : settings()) options.push_back(s.option);
        return options;
    }();
    return table;
}

std::variant<CommandLine, CommandLineError> parse_command_line(std::span<const std::string_view> arguments,
                                                               const host::WindowOptions& window_start) {
    auto parsed = options::parse(arguments, command_line_options(), conventions);
    if (const auto* error = std::get_if<options::Error>(&parsed)) return CommandLineError{error->message};
    CommandLine command_line;
    // This has to come before the options are applied, since some of them write into the same
    // window options. What the command line does not mention keeps the value it had in
    // window_start.
    command_line.window = window_start;
    for (const options::Given& given : std::get<options::Parsed>(parsed).given)
        settings()[given.option].set(command_line, given.value);
    // Help and version return before the checks that follow, so "--help --flags 3" shows the help
    // and does not complain about the missing --start. An argument the parser itself refuses has
    // already ended in an error.
    if (command_line.help || command_line.version) return command_line;

    if (!command_line.flags_text.empty() && command_line.start_text.empty())
        return CommandLineError{"--flags needs --start"};
    if (!command_line.start_text.empty())
        if (auto error = read_start(command_line, nullptr)) return *error;

    // These record the speaker and the screen over virtual time, which only the headless runner has.
    if (!command_line.headless) {
        // When several of these are given without --headless, the error names the first in this
        // order, not the first on the command line.
        for (const auto& [name, given] : {std::pair{"--audio-wav", &command_line.audio_wav},
                                          std::pair{"--speaker-log", &command_line.speaker_log},
                                          std::pair{"--frames", &command_line.frames_directory}})
            if (!given->empty()) return CommandLineError{std::string(name) + " needs --headless"};
    } else if (command_line.window.reload) {
        return CommandLineError{"--reload needs a window"};
    }
    // Copied only after all options are applied, because --data may stand after --reload on the
    // command line.
    if (command_line.window.reload) command_line.window.reload_directory = command_line.data_directory;
    if (auto error = output_named_twice(command_line)) return *error;
    return command_line;
}

std::string usage_text() {
    return "Usage: morvantis [options]\n\n" + options::help(command_line_options(), help_column) + "\n" +
           usage_notes();
}

// The option type serves here only for its name and help fields, so that the keys can be laid out
// by the functions that lay out the options. These rows are not given to the parser. The table is
// static because the returned span points into it.
std::span<const options::Option> game_keys() {
    static const options::Option table[] = {
        {.name = "cursor keys, Home, End, PgUp, PgDn",
         .help = "move the pointer one cell, the last four diagonally"},
        {.name = "Enter, Space", .help = "pick what is under the pointer"},
        {.name = "s, c", .help = "save, restore a game; then a digit 0-9 names the slot, Esc cancels"},
        {.name = "F1, F2", .help = "the music off and on"},
        {.name = "Esc", .help = "quit, after \"Confirm with Y\""},
        {.name = "mouse",
         .help = "moving walks the pointer to the cell under the mouse; a left click\n"
                 "walks there and picks"},
        {.name = "game pad",
         .help = "d-pad or left stick move, A or Start picks, B is Esc, Y answers\n"
                 "the quit, X the music, the left shoulder saves, the right one\n"
                 "restores, Back held with A, B, X, Y, the d-pad and the shoulders\n"
                 "types the slot digits 0-9"},
        {.name = "Alt+Enter, F12, Ctrl+M, H",
         .help = "the window's own: fullscreen, a screenshot, mute, the hotspot\n"
                 "outline"},
        {.name = "F10",
         .help = "the window's help over the game until any key: the keys and the\n"
                 "choices in force, which the window keeps in\n"
                 "$XDG_CONFIG_HOME/morvantis/settings"},
    };
    return table;
}

std::string key_script_note() {
    const std::string summary = host::key_script_summary(usage_notes_width);
    // The heading is cut only when the summary really starts with it; a summary worded otherwise
    // is returned whole and loses no text.
    return summary.starts_with(key_script_heading) ? summary.substr(key_script_heading.size()) : summary;
}

std::string exit_status_note() {
    return R"(0 after a quit, the ending or (headless) the end of the key script; 1 after the fatal
memory error, when a window or an output file cannot be made or a key script names a hotspot no
cell picks; 2 for a usage error.)";
}

std::string usage_notes() {
    // Takes the summary with its heading, unlike key_script_note, because here no section title
    // introduces it.
    return host::key_script_summary(usage_notes_width) + "\n\nKeys:\n" +
           options::help(game_keys(), keys_column) + "\nExit status: " + exit_status_note() + "\n";
}

}  // namespace morvantis
