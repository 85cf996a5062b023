/*
 * Checks the command lines of the game and of its tool: what they accept, how they word a refusal,
 * and whether their helps agree with the tables of options and keys. The first tests give fixed
 * arguments to the game's parser; later ones walk the tables, so an option added there is tested
 * without a new case. listed_options reads a help back into a map, which both walks compare with
 * each option's own text. The tool is run command by command and judged by its exit status and its
 * output.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/key_mapping.h"
#include "host/overlay.h"
#include "kit/tool_command_line.h"
#include "programs/morvantis/command_line.h"
#include "support/test_rig.h"
#include "support/tool_run.h"

namespace morvantis {
namespace {

// A vector lets a test write its arguments as a braced list. The views point at string literals,
// which outlive the parsed result.
std::variant<CommandLine, CommandLineError> parse(std::vector<std::string_view> arguments) {
    return parse_command_line(arguments);
}

// For command lines that must be taken. A refusal fails the test with the parser's message, and a
// default CommandLine is returned, so the expectations after it still run.
CommandLine accepted(std::vector<std::string_view> arguments) {
    auto result = parse(arguments);
    if (const auto* error = std::get_if<CommandLineError>(&result)) ADD_FAILURE() << error->message;
    return std::holds_alternative<CommandLine>(result) ? std::get<CommandLine>(result) : CommandLine{};
}

TEST(CommandLine, DefaultsWithoutArguments) {
    const CommandLine c = accepted({});
    EXPECT_EQ(c.data_directory, ".");
    EXPECT_FALSE(c.headless);
    EXPECT_TRUE(c.keys_file.empty());
    EXPECT_TRUE(c.screen_png.empty() && c.screen_raw.empty() && c.state_json.empty());
    EXPECT_TRUE(c.audio_wav.empty() && c.speaker_log.empty() && c.frames_directory.empty());
    EXPECT_EQ(c.memory_kb, 600u);
    EXPECT_FALSE(c.help || c.version);
}

TEST(CommandLine, EveryOptionReachesItsField) {
    // The output options stand together with --headless because several of them, such as
    // --audio-wav and --frames, are refused without it.
    const CommandLine c = accepted({"--data", "d", "--headless", "--keys", "-", "--screen-png", "s.png",
                                    "--screen-raw", "s.raw", "--state-json", "s.json", "--audio-wav", "a.wav",
                                    "--speaker-log", "s.log", "--frames", "f", "--memory-kb", "97"});
    EXPECT_EQ(c.data_directory, "d");
    EXPECT_TRUE(c.headless);
    // A lone "-" after --keys is taken as its value, not as an option.
    EXPECT_EQ(c.keys_file, "-");
    EXPECT_EQ(c.screen_png, "s.png");
    EXPECT_EQ(c.screen_raw, "s.raw");
    EXPECT_EQ(c.state_json, "s.json");
    EXPECT_EQ(c.audio_wav, "a.wav");
    EXPECT_EQ(c.speaker_log, "s.log");
    EXPECT_EQ(c.frames_directory, "f");
    EXPECT_EQ(c.memory_kb, 97u);

    // Both ways of giving a value are used here, "--scale=2" and "--volume 40". The space in
    // "--data=x y" must stay part of the value.
    const CommandLine w = accepted({"--scale=2", "--fullscreen", "--volume", "40", "--mute", "--data=x y",
                                    "--aspect", "square", "--integer-scaling", "--record", "r.keys"});
    EXPECT_EQ(w.window.scale, 2);
    EXPECT_TRUE(w.window.fullscreen);
    EXPECT_EQ(w.window.volume_percent, 40);
    EXPECT_TRUE(w.window.mute);
    EXPECT_EQ(w.window.aspect, host::WindowAspect::square);
    EXPECT_TRUE(w.window.integer_scaling);
    EXPECT_EQ(w.window.record_path, "r.keys");
    EXPECT_EQ(w.data_directory, "x y");
    EXPECT_EQ(accepted({"--aspect=4:3"}).window.aspect, host::WindowAspect::four_three);
    // A second --scale does not replace the first: the line is refused, whichever way each of the
    // two is written.
    const auto repeated = parse({"--scale=2", "--scale", "5"});
    ASSERT_TRUE(std::holds_alternative<CommandLineError>(repeated));
    EXPECT_EQ(std::get<CommandLineError>(repeated).message, "--scale is given twice");
}

// The third line would be refused without --help, as --frames needs --headless.
TEST(CommandLine, HelpAndVersionNeedNothingElse) {
    EXPECT_TRUE(accepted({"--help"}).help);
    EXPECT_TRUE(accepted({"--version"}).version);
    EXPECT_TRUE(accepted({"--frames", "f", "--help"}).help);  // asking for help is never a usage error
}

TEST(CommandLine, MemoryBoundaries) {
    EXPECT_EQ(accepted({"--memory-kb", "0"}).memory_kb, 0u);
    // 4194303 times 1024 is 4294966272, still below 4294967296. One more kilobyte makes exactly
    // that number, and 4194304 is among the refused cases below.
    EXPECT_EQ(accepted({"--memory-kb", "4194303"}).memory_kb, 4194303u);  // the most whose bytes fit 32 bits
}

struct BadCase {
    std::vector<std::string_view> arguments;
    const char* named;  // the message names this
};
// GoogleTest finds this by the type of its argument, so it must stay in BadCase's namespace. It
// shows the arguments as typed when a case fails, instead of the struct's bytes.
void PrintTo(const BadCase& c, std::ostream* os) {
    for (std::string_view a : c.arguments) *os << a << ' ';
}

class CommandLineErrors : public ::testing::TestWithParam<BadCase> {};

// The message need only contain the named piece, so its wording may change as long as it still
// names what was wrong.
TEST_P(CommandLineErrors, AreUsageErrorsThatSayWhat) {
    auto result = parse(GetParam().arguments);
    ASSERT_TRUE(std::holds_alternative<CommandLineError>(result));
    EXPECT_NE(std::get<CommandLineError>(result).message.find(GetParam().named), std::string::npos)
        << std::get<CommandLineError>(result).message;
}

// Many numbers lie just past a limit: volume 101, actor 21, page 73, flag 256. Chapter 5 is
// refused although 9 is accepted further down. For --audio-wav, --speaker-log and --frames the
// piece looked for is the option that was lacking, --headless. An empty part, as in "1::2" or
// "3,,4", is named as an empty pair of quotes.
INSTANTIATE_TEST_SUITE_P(
    All, CommandLineErrors,
    ::testing::Values(
        BadCase{{"--bogus"}, "--bogus"}, BadCase{{"-x"}, "-x"}, BadCase{{"stray"}, "stray"},
        BadCase{{"--data"}, "--data"}, BadCase{{"--keys="}, "--keys"},
        BadCase{{"--memory-kb", "lots"}, "lots"}, BadCase{{"--memory-kb", "-1"}, "-1"},
        BadCase{{"--memory-kb", "4194304"}, "--memory-kb"}, BadCase{{"--scale", "0"}, "--scale"},
        BadCase{{"--volume", "101"}, "--volume"}, BadCase{{"--headless=yes"}, "--headless"},
        BadCase{{"--audio-wav", "a.wav"}, "--headless"}, BadCase{{"--speaker-log", "l"}, "--headless"},
        BadCase{{"--frames", "f"}, "--headless"}, BadCase{{"--aspect", "16:9"}, "16:9"},
        BadCase{{"--start", "5"}, "chapter \"5\""}, BadCase{{"--start", "10"}, "chapter \"10\""},
        BadCase{{"--start", "1:0"}, "actor \"0\""}, BadCase{{"--start", "1:21"}, "actor \"21\""},
        BadCase{{"--start", "1:2:73"}, "page \"73\""}, BadCase{{"--start", "1::2"}, "actor \"\""},
        BadCase{{"--start", "1:2:3:4"}, "CHAPTER[:ACTOR[:PAGE]]"},
        BadCase{{"--start", "1", "--flags", "3,0"}, "flag \"0\""},
        BadCase{{"--start", "1", "--flags", "256"}, "flag \"256\""},
        BadCase{{"--start", "1", "--flags", "3,,4"}, "flag \"\""},
        BadCase{{"--flags", "3"}, "--flags needs --start"}));

// The accepted side of the limits refused above: actor 20, page 72, flags 1 and 255. The flags
// keep the order they were given in.
TEST(CommandLine, StartPointWithinTheStoryLimits) {
    const CommandLine chapter = accepted({"--start", "9"});
    ASSERT_TRUE(chapter.start);
    EXPECT_EQ(chapter.start->chapter, 9);
    // Actor 0 means that none was given; it cannot be asked for, since "1:0" is refused.
    EXPECT_EQ(chapter.start->actor, 0);
    EXPECT_TRUE(chapter.start->flags.empty());
    const CommandLine page = accepted({"--start", "0:20:72", "--flags", "1,255,7"});
    ASSERT_TRUE(page.start);
    EXPECT_EQ(page.start->chapter, 0);
    EXPECT_EQ(page.start->actor, 20);
    EXPECT_EQ(page.start->page, 72);
    EXPECT_EQ(page.start->flags, (std::vector<std::uint8_t>{1, 255, 7}));
    // An actor given without a page starts at page 1.
    EXPECT_EQ(accepted({"--start", "3:1"}).start->page, 1);
    EXPECT_FALSE(accepted({}).start);
}

TEST(CommandLine, StartAndFlagsTakeTheStorysNames) {
    // Names are kept by chapter, so "gull" is known in chapter 1 alone. The actor's pair is its
    // number, 2, and the scene its thread begins at, 10.
    StartNames names;
    names.actors[{1, "gull"}] = {2, 10};
    names.flags[{1, "has_key"}] = 7;
    names.scenes[{1, "nest"}] = 12;
    // Scene 0 lies before the thread's first scene, so it has no page there; the "1:gull:quay"
    // case below relies on this.
    names.scenes[{1, "quay"}] = 0;
    CommandLine c = accepted({"--start", "1:gull:nest", "--flags", "3,has_key"});
    // The parser has no names to look in, so it accepts the words and marks them as still to be
    // read. read_start then works them out with the names and returns nothing when all went well.
    EXPECT_TRUE(c.start_needs_names) << "left for the data directory's names";
    EXPECT_FALSE(read_start(c, &names));
    ASSERT_TRUE(c.start);
    EXPECT_EQ(c.start->actor, 2);
    EXPECT_EQ(c.start->page, 3) << "scene 12 is page 3 of a thread that begins at scene 10";
    EXPECT_EQ(c.start->flags, (std::vector<std::uint8_t>{3, 7}));

    // Near misses such as "gul" get a suggestion; "owl" is close to no name and gets none.
    // "2:gull" shows that chapter 1's names do not serve another chapter.
    const struct {
        const char* start;
        const char* flags;
        std::string error;
    } wrong[] = {
        {"1:gull", "has_keys", "--flags: chapter 1 has no flag named \"has_keys\"; did you mean has_key?"},
        {"1:gul", "", "--start: chapter 1 has no actor named \"gul\"; did you mean gull?"},
        {"1:gull:nst", "", "--start: chapter 1 has no scene named \"nst\"; did you mean nest?"},
        {"1:owl", "", "--start: chapter 1 has no actor named \"owl\" (the names are in the data directory's"},
        {"1:gull:quay", "", "--start: scene \"quay\" is not in the actor's thread, which begins at scene 10"},
        {"2:gull", "", "--start: chapter 2 has no actor named \"gull\""},
    };
    for (const auto& w : wrong) {
        SCOPED_TRACE(w.start);
        // The texts are set directly, past the parser, so that an error can come from read_start
        // alone.
        CommandLine given;
        given.start_text = w.start;
        given.flags_text = w.flags;
        const auto error = read_start(given, &names);
        ASSERT_TRUE(error);
        // Only the beginning is compared, as some of the expected texts stop before the message
        // ends.
        EXPECT_EQ(error->message.substr(0, w.error.size()), w.error);
    }
}

// The options a help lists, each with its text: "  --scale N   window: ...", and the lines below that
// start where that text starts. Options listed together ("  --help, --version") have none.
std::map<std::string, std::string> listed_options(const std::string& help) {
    // The map's keys are options as the help writes them, with the value's name: "--scale N". The
    // loop reads line by line and carries over the options last seen and the column of their text.
    std::map<std::string, std::string> listed;
    std::vector<std::string> last;                       // the options of the lines just read
    std::size_t column = 0;                              // where their text starts
    constexpr std::size_t line_end = std::string::npos;  // their text has not started yet
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("  -")) {
            // Two spaces in a row end the option's own words. In "  --scale N   window: ..." the
            // gap is at 11 and the text starts at 14, so the option is the nine characters from 2,
            // "--scale N".
            const std::size_t gap = line.find("  ", 2);
            column = gap == std::string::npos ? line_end : line.find_first_not_of(' ', gap);
            std::string_view options = std::string_view(line).substr(2, gap - 2);
            last.clear();
            // Options on one line share its text: "--help, --version" becomes two entries. The
            // comma and the space after it are dropped with each one taken.
            for (std::size_t comma; (comma = options.find(", ")) != std::string_view::npos;
                 options.remove_prefix(comma + 2))
                last.emplace_back(options.substr(0, comma));
            last.emplace_back(options);
            // Without a gap the column is npos; the smaller of the two keeps substr within the
            // line, and the text stays empty until the next line gives it.
            for (const std::string& o : last) listed[o] = line.substr(std::min(column, line.size()));
        } else if (column == line_end && !last.empty() && line.starts_with("   ") &&
                   line.find_first_not_of(' ') != std::string::npos) {
            column = line.find_first_not_of(' ');  // a long name's text starts on the next line
            for (const std::string& o : last) listed[o] = line.substr(column);
        } else if (line.size() > column && line.find_first_not_of(' ') == column) {
            // A line belongs to the text only when it starts exactly at the text's column. The
            // line break is put back, so the result can equal a help text of several lines.
            for (const std::string& o : last) listed[o] += "\n" + line.substr(column);
        } else {
            // A blank line or a heading ends the entry; without this, a later line that happened
            // to start at the same column would be added to it.
            last.clear();
        }
    }
    return listed;
}

// Gives the same form as the keys of listed_options, which makes the lookup below possible. An
// option without a value is its name alone.
std::string written(const options::Option& o) {
    return std::string(o.name) + (o.value_name.empty() ? "" : " " + std::string(o.value_name));
}

// The option's text in the help, nothing when the help does not list it.
std::optional<std::string> listed_text(const std::map<std::string, std::string>& listed,
                                       const options::Option& o) {
    const auto entry = listed.find(written(o));
    // Nothing is kept apart from an empty text, so an option left out of the help is not taken for
    // one listed without a description.
    if (entry == listed.end()) return std::nullopt;
    return entry->second;
}

std::string first_line(std::string_view help) {
    // A help without a line break is returned whole, since find then gives npos.
    return std::string(help.substr(0, help.find('\n')));
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// The parser's message, or nothing when the line was accepted. The views live for this call only;
// the message is returned as a string of its own.
std::optional<std::string> refusal(const std::vector<std::string>& arguments) {
    const std::vector<std::string_view> views(arguments.begin(), arguments.end());
    auto result = parse_command_line(views);
    if (const auto* error = std::get_if<CommandLineError>(&result)) return error->message;
    return std::nullopt;
}

TEST(CommandLine, EveryOptionIsInTheHelpAndTakesWhatItsKindTakes) {
    const auto listed = listed_options(usage_text());
    for (const options::Option& o : command_line_options()) {
        const std::string name(o.name);
        SCOPED_TRACE(name);
        // Fails both when the option is not listed and when its text differs from the table's.
        EXPECT_EQ(listed_text(listed, o), std::string(o.help));
        switch (o.kind) {
            case options::Kind::flag:
                EXPECT_EQ(refusal({name}), std::nullopt);
                EXPECT_EQ(refusal({name + "=1"}), name + " takes no value");
                break;
            case options::Kind::text:
                // No value is tried for a text option, since some are refused alone for another
                // reason, as "--frames f" is without --headless.
                EXPECT_EQ(refusal({name}), name + " needs a value");
                EXPECT_EQ(refusal({name + "="}), name + " needs a value");
                break;
            case options::Kind::number:
                for (const std::uint32_t bound : {o.low, o.high})
                    EXPECT_EQ(refusal({name, std::to_string(bound)}), std::nullopt) << bound;
                // Worked out in 64 bits: with a low bound of 0, one less in 32 unsigned bits would
                // be 4294967295 instead of -1.
                for (const std::int64_t outside : {std::int64_t(o.low) - 1, std::int64_t(o.high) + 1}) {
                    const std::string value = std::to_string(outside);
                    EXPECT_EQ(refusal({name, value}), name + " needs a whole number from " +
                                                          std::to_string(o.low) + " to " +
                                                          std::to_string(o.high) + ", not " + quoted(value));
                }
                break;
            case options::Kind::choice: {
                for (const std::string_view word : o.words)
                    EXPECT_EQ(refusal({name + "=" + std::string(word)}), std::nullopt) << word;
                // The middle of the message is left unchecked; its start must name the option and
                // its end must quote the refused word.
                const std::optional<std::string> refused = refusal({name, "nonsense"});
                EXPECT_TRUE(refused && refused->starts_with(name + " ") &&
                            refused->ends_with(", not \"nonsense\""))
                    << refused.value_or("accepted");
                break;
            }
        }
    }
}

// The game's keys, one table: the help's notes list each row within the notes' width, and the manual
// page built beside the programs has each as an entry of its KEYS, the help's lines joined.
TEST(CommandLine, TheHelpAndTheManualPageListTheGamesKeysFromOneTable) {
    const std::string help = usage_text();
    std::istringstream notes(usage_notes());
    for (std::string line; std::getline(notes, line);) EXPECT_LE(line.size(), 104u) << line;
    // The manual page is read from the build directory, so it has to be built before this test
    // runs.
    const std::string page = testing::read_text_file(MORVANTIS_BUILD_DIR "/man/morvantis.6");
    const std::size_t keys = page.find(".SH KEYS\n");
    // The test stops here when the heading is missing, because the substr below would throw on
    // npos.
    ASSERT_NE(keys, std::string::npos);
    // The search for the next heading starts one past this one, or it would find this one again.
    // If KEYS is the last section, the length runs past the end and substr stops at the page's
    // end.
    const std::string section = page.substr(keys, page.find(".SH ", keys + 1) - keys);
    // Writes a text as the manual page holds it: line breaks as spaces and each hyphen with a
    // backslash before it. The step of 2 passes both characters; a step of 1 would land on the
    // same hyphen again and never finish.
    const auto roff = [](std::string text) {
        std::replace(text.begin(), text.end(), '\n', ' ');
        for (std::size_t at = 0; (at = text.find('-', at)) != std::string::npos; at += 2)
            text.insert(at, "\\");
        return text;
    };
    for (const options::Option& key : game_keys()) {
        const std::string name(key.name);
        // The line break and spaces before the name and the two spaces after it make this match a
        // whole row, not a mention inside another text.
        EXPECT_NE(help.find("\n  " + name + "  "), std::string::npos) << name;
        EXPECT_NE(section.find(roff(name) + "\n" + roff(std::string(key.help)) + "\n"), std::string::npos)
            << name << " in:\n"
            << section;
    }
}

// Each key the window keeps for itself is one the help's keys name, so a player finds it before
// playing: the window's help key most of all, since no screen of the game names it.
TEST(CommandLine, TheHelpNamesEachKeyTheWindowKeepsForItself) {
    using host::KeyPosition;
    const struct {
        std::string_view name;
        host::KeyPress press;
    } window_keys[] = {
        {"Alt+Enter", {.position = KeyPosition::enter, .modifiers = {.alt = true}}},
        {"F12", {.position = KeyPosition::f12}},
        {"Ctrl+M", {.position = KeyPosition::m, .layout_character = U'm', .modifiers = {.ctrl = true}}},
        {"H", {.position = KeyPosition::h, .layout_character = U'h'}},
        {"F10", {.position = KeyPosition::f10}},
    };
    std::vector<std::string> named;
    // One row may name several keys, parted by commas. Each is stored by itself, without the
    // spaces before it, so that it can equal a name in the table above.
    for (const options::Option& row : game_keys()) {
        std::istringstream names{std::string(row.name)};
        for (std::string name; std::getline(names >> std::ws, name, ',');) named.push_back(name);
    }
    for (const auto& key : window_keys) {
        // A new translator for each key, so nothing held down by one press can change what the
        // next one means.
        host::KeyTranslator translator;
        // Shows that the window does keep this key; without it, the table above could hold a key
        // that the window no longer takes for itself.
        EXPECT_NE(translator.key_down(key.press).front_end, host::FrontEndKey::none) << key.name;
        EXPECT_NE(std::find(named.begin(), named.end(), key.name), named.end()) << key.name;
    }
}

// The help over the game, in the window and in the page, gives the pad's buttons the --help gives: each
// button it names, the d-pad, the stick, the shoulders and the slot digits.
TEST(CommandLine, TheHelpOverTheGameListsThePadAsTheCommandLineHelpDoes) {
    const std::span<const options::Option> keys = game_keys();
    const auto pad = std::find_if(keys.begin(), keys.end(),
                                  [](const options::Option& row) { return row.name == "game pad"; });
    ASSERT_NE(pad, keys.end());
    // Put in by hand, because the loop below picks only words that start with a capital letter.
    std::vector<std::string> named = {"d-pad", "stick", "shoulder", "0-9"};
    std::istringstream words{std::string(pad->help)};
    for (std::string word; words >> word;) {
        while (!word.empty() && (word.back() == ',' || word.back() == '.')) word.pop_back();
        // Punctuation at a word's end is off by now, so "Start," counts as "Start". This takes any
        // capitalised word for a button's name, so a new one in the row's text must also stand in
        // the help over the game.
        if (!word.empty() && word.front() >= 'A' && word.front() <= 'Z') named.push_back(word);
    }
    // Four names are fixed, so at least six must come from the row's text. A rewording that hid
    // the buttons from the loop fails here instead of leaving little to check.
    ASSERT_GE(named.size(), 10U) << pad->help;  // A, B, X, Y, Start, Back and Esc besides
    for (const bool in_page : {false, true}) {
        // The lines are joined with a space on both sides, so a name at the start or end of a line
        // is found as a whole word too.
        std::string help;
        for (const std::string& line : host::help_lines(host::WindowOptions{}, false, false, in_page))
            help += " " + line + " ";
        EXPECT_NE(help.find(" Game pad "), std::string::npos) << in_page;
        for (const std::string& name : named) {
            // A name may be followed by a space, a comma or a plural s: "shoulder" is also found
            // in "shoulders". The space before it keeps "A" from matching the end of a longer
            // word.
            const bool found = help.find(" " + name + " ") != std::string::npos ||
                               help.find(" " + name + ",") != std::string::npos ||
                               help.find(" " + name + "s ") != std::string::npos;
            EXPECT_TRUE(found) << name << (in_page ? " in the page" : " in the window");
        }
    }
}

using testing::ToolRun;

ToolRun tool(const std::vector<std::string>& arguments) {
    return testing::run_tool_here(arguments);
}

// For every command, every option of the tool: listed in the command's usage line and help when the
// command takes it, refused when it does not, and taking what its kind takes. The commands' arguments
// name files that do not exist, so an accepted command line ends in exit status 1, not 2.
TEST(ToolCommandLine, EveryCommandListsTheOptionsItTakesAndRefusesTheOthers) {
    testing::TempDir dir;
    for (const kit::Command& c : kit::tool_commands()) {
        // These words become the start of each command line below: the group, the command's name
        // if it has one, then its arguments. --help is added for one run and taken off again.
        std::vector<std::string> words{std::string(c.group)};
        if (!c.name.empty()) words.emplace_back(c.name);
        const std::string command = std::string(c.group) + (c.name.empty() ? "" : " " + std::string(c.name));
        words.push_back("--help");
        const ToolRun help = tool(words);
        words.pop_back();
        // The fewest arguments the command takes, each a path in a folder that was never made, so
        // a run that passes the command line check fails on its files.
        for (std::size_t n = 0; n < c.positional_min; ++n)
            words.push_back(dir.file("missing/" + std::to_string(n)));
        const auto listed = listed_options(help.out);
        const std::string usage = first_line(help.out);

        // The command's words and arguments, and its required options but `except`.
        const auto command_line = [&](const options::Option& except) {
            // `words` is read when the lambda is called, so the arguments added above are in it.
            // The required options get "1"; the tested one is left out, so that it is not given
            // twice.
            std::vector<std::string> arguments = words;
            for (const options::Option& o : kit::tool_options())
                if (o.required && c.options.count(o.name) && o.name != except.name)
                    arguments.insert(arguments.end(), {std::string(o.name), "1"});
            return arguments;
        };
        // That and `option` with what follows it.
        const auto run = [&](const options::Option& option, const std::vector<std::string>& rest) {
            // The tested option goes last, with nothing after it but `rest`. With an empty `rest`
            // there is no word left that could be taken for its value.
            std::vector<std::string> arguments = command_line(option);
            arguments.emplace_back(option.name);
            arguments.insert(arguments.end(), rest.begin(), rest.end());
            return tool(arguments);
        };

        for (const options::Option& o : kit::tool_options()) {
            const std::string name(o.name);
            SCOPED_TRACE(command + " " + name);
            const bool takes = c.options.count(o.name) != 0;
            // Works both ways: an option the command takes must be listed with the table's text,
            // and one it does not take must be missing from its help.
            EXPECT_EQ(listed_text(listed, o), takes ? std::optional(std::string(o.help)) : std::nullopt)
                << help.out;
            EXPECT_EQ(usage.find(written(o)) != std::string::npos, takes) << usage;
            if (!takes) {
                // A value follows unless the option is a flag, so the refusal cannot be for a
                // missing or needless value.
                const ToolRun refused = run(o, o.kind == options::Kind::flag ? std::vector<std::string>{}
                                                                             : std::vector<std::string>{"1"});
                EXPECT_EQ(refused.status, kit::exit_usage);
                EXPECT_TRUE(refused.err.starts_with("morvantis-tool: " + command + " has no option " + name))
                    << refused.err;
                continue;
            }
            switch (o.kind) {
                case options::Kind::flag:
                    // exit_problems here means success for the test: the option was accepted and
                    // the run then failed on the missing files.
                    EXPECT_EQ(run(o, {}).status, kit::exit_problems);
                    break;
                case options::Kind::text: {
                    // The braces of this case keep `missing` to itself; without them the later
                    // cases would jump past its initialisation, which C++ forbids.
                    const ToolRun missing = run(o, {});
                    EXPECT_EQ(missing.status, kit::exit_usage);
                    EXPECT_TRUE(missing.err.starts_with("morvantis-tool: " + name + " needs a value"))
                        << missing.err;
                    break;
                }
                case options::Kind::number:
                    for (const std::uint32_t bound : {o.low, o.high})
                        EXPECT_EQ(run(o, {std::to_string(bound)}).status, kit::exit_problems) << bound;
                    // One below the low bound may be -1, which the tool must refuse as a number
                    // out of range and quote as it was typed.
                    for (const std::int64_t outside : {std::int64_t(o.low) - 1, std::int64_t(o.high) + 1}) {
                        const ToolRun refused = run(o, {std::to_string(outside)});
                        EXPECT_EQ(refused.status, kit::exit_usage);
                        EXPECT_TRUE(refused.err.starts_with("morvantis-tool: " + name + " ")) << refused.err;
                        EXPECT_NE(refused.err.find(", not " + quoted(std::to_string(outside))),
                                  std::string::npos)
                            << refused.err;
                    }
                    break;
                case options::Kind::choice: {
                    // Each word the table allows must get as far as the missing files; "nonsense"
                    // must be stopped before that, as a usage error.
                    for (const std::string_view word : o.words)
                        EXPECT_EQ(run(o, {std::string(word)}).status, kit::exit_problems) << word;
                    const ToolRun refused = run(o, {"nonsense"});
                    EXPECT_EQ(refused.status, kit::exit_usage);
                    EXPECT_NE(refused.err.find(", not \"nonsense\""), std::string::npos) << refused.err;
                    break;
                }
            }
            if (o.required) {
                // Here command_line is used without adding the option back, so this required one
                // is the only one left out, and the message must name it.
                const ToolRun refused = tool(command_line(o));
                EXPECT_EQ(refused.status, kit::exit_usage);
                EXPECT_TRUE(refused.err.starts_with("morvantis-tool: " + name + " is required"))
                    << refused.err;
            }
        }
    }
}

}  // namespace
}  // namespace morvantis
