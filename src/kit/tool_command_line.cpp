/*
 * Turns the words of a command line into a call to one command's function. Two tables drive this,
 * one of options and one of commands; a command's row names the options it takes, and parsing,
 * usage lines and help all draw on the same rows. run_tool finds the command from the first word
 * or two, parses the rest, checks the number of arguments and then the option values, and only
 * then fills an Invocation and calls the function. A request for help or the version ends early
 * with exit_done, and a wrong call with exit_usage. Once a command runs, its own result is
 * returned unchanged.
 */
#include "kit/tool_command_line.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <variant>

#include "common/quote_input.h"
#include "common/version.h"

namespace morvantis::kit {

namespace {

// How the tool reads a command's words: "-", "-x" and "--" are arguments (file names); an empty value
// goes to the command, which says what is wrong with it; a flag's "=value" is ignored; an option given
// twice is refused, as is a chapter written with more than its one digit; an unknown option at the end
// is told it needs a value; the values are checked once the number of arguments is right; "--help" and
// "-h" anywhere among the words (but as a value) ask for the command's help.
const options::Conventions conventions{.any_dash_word_is_an_option = false,
                                       .empty_values = true,
                                       .flag_values_ignored = true,
                                       .repeats = false,
                                       .leading_zeros = false,
                                       .unknown_options_take_values = true,
                                       .values_checked_as_read = false,
                                       .stop_words = {"--help", "-h"}};

// Where the help's text of each option starts, past the longest name and value, "--palette FILE".
constexpr std::size_t help_column = 19;

}  // namespace

// One table serves every command, so an option has the same kind, range and help text wherever it
// is taken. A command opts in by listing the name in its row, spelled exactly as here with both
// dashes; run_tool later cuts off those two characters to make the key that the command looks up.
// Commands passed to run_tool from outside are parsed against this table as well, so their options
// must stand here too: --port, for one, is taken by no row of tool_commands().
std::span<const options::Option> tool_options() {
    static const std::vector<options::Option> table = {
        {.name = "--palette",
         .kind = options::Kind::text,
         .value_name = "FILE",
         .help = "a Palette.dat whose dithering tables give the source colours their RGB values\n"
                 "(default: the game's built-in tables)"},
        {.name = "--chapter",
         .kind = options::Kind::number,
         .value_name = "N",
         .low = 0,
         .high = 9,
         .help = "the chapter whose table is meant (0-9; 1, 2, 4 and 7 use the second table, as do\n"
                 "the title and the ending; default 0); for explore, the one chapter explored",
         .expects = "takes a chapter number 0-9"},
        {.name = "--colours",
         .kind = options::Kind::text,
         .value_name = "FILE",
         .help = "the author's own RGB value for each source colour, lines \"S: R G B\""},
        {.name = "--screen", .help = "write the screen view instead of the source colours"},
        {.name = "--scene",
         .kind = options::Kind::number,
         .value_name = "S",
         .low = 0,
         .high = 71,
         .help = "the page's scene, 0-71 or its name in the story (default 0)",
         .or_name = true},
        {.name = "--hotspots",
         .help = "preview: the chapter's hotspots over its frame and panel, numbered and named, with what\n"
                 "each does and a dot on every pointer cell that picks it"},
        {.name = "--alternative",
         .kind = options::Kind::number,
         .value_name = "K",
         .low = 0,
         .high = 1,
         .help = "0: the page with the flags it needs (default), 1: without them"},
        {.name = "--choice",
         .kind = options::Kind::number,
         .value_name = "J",
         .low = 1,
         .high = 3,
         .help = "the choice offered, 1-3 (default 1)"},
        {.name = "--actor",
         .kind = options::Kind::number,
         .value_name = "A",
         .low = 1,
         .high = 20,
         .help = "the actor whose page it is, 1-20 or its name (default: the one whose thread holds\n"
                 "the scene)",
         .or_name = true},
        {.name = "--scale",
         .kind = options::Kind::number,
         .value_name = "N",
         .low = 1,
         .high = 16,
         .help = "write the picture as the window shows it, N x 320 pixels across"},
        {.name = "--aspect",
         .kind = options::Kind::choice,
         .value_name = "A",
         .words = {"4:3", "square"},
         .help = "with --scale: 4:3, the display's shape (default), or square pixels"},
        {.name = "--messages",
         .kind = options::Kind::text,
         .value_name = "FILE",
         .help = "the chapter's messages (a source or texteN.bin): each box shows its page's first words"},
        {.name = "--png",
         .kind = options::Kind::text,
         .value_name = "FILE",
         .help = "also draw the graph as a PNG, through Graphviz's dot"},
        {.name = "--svg",
         .kind = options::Kind::text,
         .value_name = "FILE",
         .help = "also draw the graph as an SVG, through Graphviz's dot"},
        {.name = "--watch", .help = "build again each time a source is saved, one line for each build"},
        {.name = "--strict", .help = "a cell that cannot keep its colours is a problem (exit status 1)"},
        {.name = "--seconds",
         .kind = options::Kind::text,
         .value_name = "S",
         .help = "how long to play (required; up to 3600)",
         .required = true},
        {.name = "--builtin", .help = "chapter 0's built-in tables instead of a story file"},
        {.name = "--source",
         .kind = options::Kind::text,
         .value_name = "DIR",
         .help = "the comic's story sources (DIR/chapterN/story.txt or DIR/chapterN.story),\n"
                 "to name their lines"},
        {.name = "--json", .kind = options::Kind::text, .value_name = "FILE", .help = "the findings as JSON"},
        {.name = "--walkthrough",
         .kind = options::Kind::text,
         .value_name = "FILE",
         .help = "a key script: the shortest way from the title to the ending"},
        {.name = "--tour",
         .kind = options::Kind::text,
         .value_name = "FILE",
         .help = "a key script that shows every page that can be shown"},
        {.name = "--max-states",
         .kind = options::Kind::number,
         .value_name = "N",
         .low = 1,
         .high = 100'000'000,
         .help = "stop each chapter at N states (default 5000000)"},
        {.name = "--max-memory",
         .kind = options::Kind::number,
         .value_name = "MB",
         .low = 1,
         .high = 1'000'000,
         .help = "end the run when a chapter's tables reach MB megabytes (default 1024)"},
        {.name = "--jobs",
         .kind = options::Kind::number,
         .value_name = "N",
         .low = 1,
         .high = 1024,
         .help = "search with N threads (default: one for each processor); the results are the same"},
        {.name = "--single-file", .help = "one HTML file that holds everything and opens from the disk"},
        {.name = "--title",
         .kind = options::Kind::text,
         .value_name = "TEXT",
         .help = "the page's title (default: Morvantis)"},
        {.name = "--engine",
         .kind = options::Kind::text,
         .value_name = "DIR",
         .help = "the web build's folder (default: the one installed with this program, or build/wasm beside "
                 "its build)"},
        {.name = "--port",
         .kind = options::Kind::number,
         .value_name = "N",
         .low = 1,
         .high = 65535,
         .help = "the port to serve on, on 127.0.0.1 only (default: any free port)"},
        {.name = "--no-open", .help = "print the address without opening a browser"},
        {.name = "--publish-to",
         .kind = options::Kind::text,
         .value_name = "DIR",
         .help = "the folder the studio's Publish writes the page to, outside SOURCE and DATA"},
    };
    // The table is static, so the span stays valid after the return. Parsed options refer to their
    // entries by index into this table, which holds because its order does not change while the
    // program runs.
    return table;
}

// Each row gives the group, the name within it, the arguments as shown to the user, the least and
// greatest number of them, the options taken, the summary, the longer help and the function to
// run. An empty name means the group word alone is the command, as with "build". The two numbers
// are what the functions rely on when they index their arguments: build_command reads arguments[1]
// untested because its row says 2 and 2. Summaries carry no final full stop, since print_command
// adds one, and help texts end with their own newline. The overview lists commands in row order.
const std::vector<Command>& tool_commands() {
    static const std::vector<Command> table = {
        {"picture",
         "encode",
         "IMAGE.png OUT.bin",
         2,
         2,
         {"--palette", "--chapter", "--colours", "--strict"},
         "a PNG into a single-picture file (the title, the ending)",
         "One PNG pixel is one source pixel; 320 x 200 is the whole screen. Width and height must be\n"
         "multiples of 8. Each PNG colour is compared with the source colours' RGB values; each 8-pixel\n"
         "cell row gets the two source colours that keep it closest to the original.\n",
         picture_encode},
        {"picture",
         "decode",
         "FILE.bin OUT.png",
         2,
         2,
         {"--palette", "--chapter", "--colours", "--screen"},
         "a single-picture file back into a PNG",
         "Without --screen: one pixel per source pixel, palette index = source colour, in the colours\n"
         "the source colours show as (so that \"picture encode\" with the same options reads it back\n"
         "exactly). With --screen: the 640-pixel-wide screen view through the chapter's dithering table.\n",
         picture_decode},
        {"bank",
         "build",
         "OUT.bin IMAGE.png...|DIR",
         2,
         any_number,
         {"--palette", "--chapter", "--colours", "--strict"},
         "a table bank of pictures 1..n, in the order given",
         "A chapter-opening bank (preseN.bin) is the frame (320 x 144) then the panel (drawn at row\n"
         "144); an image bank (imageN.bin) holds the portraits (picture k for actor k) and the scene\n"
         "pictures by number. The PNGs are read as by \"picture encode\"; a - in their place is a blank\n"
         "picture (one black cell, 8 x 8) that keeps the numbers of those after it. A folder in their place\n"
         "gives each of its PNGs the number in its file name (07-owl.png is picture 7).\n",
         bank_build},
        {"bank",
         "extract",
         "FILE.bin DIR",
         2,
         2,
         {"--palette", "--chapter", "--colours", "--screen"},
         "every picture of a table bank into DIR/picture001.png ...",
         "The pictures run from 1 to the last entry of the offset table that is not 0. The PNGs are\n"
         "written as by \"picture decode\"; DIR is made if it is not there. Without --palette the\n"
         "comic's own Palette.dat beside FILE is read when it is there, and without --chapter the\n"
         "chapter is the digit of the bank's name (image3.bin: 3). A chapter's pictures (imageN.bin)\n"
         "are named as \"story decompile\" names them (007-owl.png: picture 7, owl), from the names the\n"
         "build recorded beside FILE or made up from strN.dat and texteN.bin there.\n",
         bank_extract},
        {"messages",
         "compile",
         "SOURCE OUT.bin",
         2,
         2,
         {},
         "a message source into texteN.bin",
         "[N] on a line of its own begins message N; its lines follow, each line break a newline.\n"
         "Markup: {colour N}, {at ROW,COLUMN}, {nl}, {code N}. Accented letters map to the font's own\n"
         "codes; a letter the font lacks is an error. At most 99 messages. See docs/formats.md.\n",
         messages_compile},
        {"messages",
         "decompile",
         "FILE.bin SOURCE",
         2,
         2,
         {},
         "texteN.bin back into a message source",
         "Each message is named: by the build's .morvantis-names beside FILE, else by its first three\n"
         "words ([7 hold_out_a]), as \"story decompile\" refers to it. See docs/formats.md.\n",
         messages_decompile},
        {"music",
         "compile",
         "SOURCE OUT.bin",
         2,
         2,
         {},
         "a score into musicN.bin",
         "Events: tempo T, length L, octave O, notes c c# d ... b c' c#' d', r (rest), pause, loop\n"
         "(the end, back to the start). See docs/formats.md.\n",
         music_compile},
        {"music",
         "decompile",
         "FILE.bin SOURCE",
         2,
         2,
         {},
         "musicN.bin back into a score",
         "",
         music_decompile},
        {"music",
         "render",
         "FILE.bin OUT.wav",
         2,
         2,
         {"--seconds"},
         "what the speaker plays, as a WAV file",
         "The engine's own music player plays the score from the first tick on the model PC's timer; the\n"
         "speaker's square wave is written as 16-bit mono samples at 48000 Hz.\n",
         music_render,
         true},
        {"story",
         "compile",
         "SOURCE OUT.dat",
         2,
         2,
         {},
         "a story source into strN.dat (8164 bytes)",
         "Actors, image sets, hotspots and scenes, with named flags and actors. See docs/formats.md.\n",
         story_compile},
        {"story",
         "decompile",
         "[FILE.dat] SOURCE",
         1,
         2,
         {"--builtin"},
         "strN.dat back into a story source",
         "Every scene, flag, actor and hotspot is named, and referred to by its name: the build's names\n"
         "from .morvantis-names beside FILE, else names made up from the data (a scene by its page's\n"
         "first words, a flag by what sets it; see docs/formats.md). Messages and pictures are named\n"
         "when the messages.txt and pictures/ beside SOURCE give them those names (decompile them there\n"
         "first). With --builtin and SOURCE alone: chapter 0's built-in tables, which have no story file.\n",
         story_decompile},
        {"story",
         "check",
         "SOURCE|FILE.dat",
         1,
         1,
         {},
         "the limits, flags, reachable scenes and the end",
         "Reports every break of the limits (actor numbers 1-20; first_scene + page - 1 at most 71 for\n"
         "every page a thread can be given; image-set counts at most 5; picture numbers at most 54),\n"
         "flags required but never set, scenes no thread can reach and threads that can never lead to\n"
         "the end marker. Exit status 1 when there is any.\n",
         story_check},
        {"story",
         "graph",
         "SOURCE|FILE.dat OUT.dot",
         2,
         2,
         {"--messages", "--png", "--svg"},
         "the threads as a Graphviz graph",
         "Scenes grouped by actor, page moves (dashed: fail pages), the actor hotspots, the end marker\n"
         "and, dotted, the flags from the scenes that set them to those that need them. Each box names\n"
         "its scene, its page's message (its first words with --messages) and its picture. --png and\n"
         "--svg run Graphviz's dot (scripts/install-deps --authoring installs it).\n",
         story_graph},
        {"palette",
         "compile",
         "SOURCE OUT.dat",
         2,
         2,
         {},
         "a palette source into Palette.dat",
         "",
         palette_compile},
        {"palette",
         "decompile",
         "FILE.dat SOURCE",
         2,
         2,
         {},
         "Palette.dat back into a palette source",
         "",
         palette_decompile},
        {"slot",
         "show",
         "FILE",
         1,
         1,
         {},
         "a saved game as text",
         "Shows the stored story state and whether the game would accept the slot; exit status 1 when\n"
         "it would not.\n",
         slot_show},
        {"build",
         "",
         "SOURCE DATA",
         2,
         2,
         {"--watch"},
         "a comic's source tree into a checked data directory",
         "SOURCE holds palette.txt, title.png, ending.png, titles.txt and the folders chapter0-4 and\n"
         "chapter6-9, each with frame.png, panel.png, pictures/*.png, messages.txt, music.txt and\n"
         "story.txt (see docs/formats.md). Only the files whose sources changed, by content, are built\n"
         "again; each is written whole or not at all, and one that fails leaves the others to build.\n"
         "Everything built is checked as by \"check\" before it is put in DATA: a file whose source has a\n"
         "problem stays as it was in DATA, and so do its chapter's files that must match it. A file the\n"
         "build made whose source is gone is removed; no other file in DATA is touched. Exit status 1\n"
         "when a source or the check has a problem.\n"
         "With --watch, SOURCE is followed by its path: a tree moved, replaced or made again is watched\n"
         "again.\n",
         build_command},
        {"preview",
         "",
         "DATA OUT.png",
         2,
         2,
         {"--chapter", "--scene", "--alternative", "--choice", "--actor", "--hotspots", "--scale",
          "--aspect"},
         "a page as the game shows it, without playing to it",
         "The engine opens the chapter of DATA and shows the page as after playing to it: the frame and\n"
         "panel, the actor's portrait, the page's picture, its message and the choice offered (the\n"
         "pointer is not drawn). Without --scale: the 640 x 200 screen, one PNG pixel per pixel.\n",
         preview_command},
        {"new",
         "",
         "DIR",
         1,
         1,
         {},
         "a starter comic's sources, to change page by page",
         "Writes into DIR (empty or not there) the whole source tree of a small comic, named\n"
         "throughout: every chapter the game needs, chapter 0's stand-ins for its built-in tables\n"
         "too. It builds, explores with no problem and plays to its ending: morvantis-tool build DIR DATA.\n",
         new_comic},
        {"check",
         "",
         "DIR",
         1,
         1,
         {"--source"},
         "a whole data directory",
         "Every file each chapter opens is there and reads as the game reads it; every message and\n"
         "picture the story tables use exists (chapter 0: the built-in tables) and fits on the screen.\n"
         "Prints each problem with its file and record; exit status 1 when there is any.\n",
         check_directory},
        {"explore",
         "",
         "DIR",
         1,
         1,
         {"--chapter", "--source", "--json", "--walkthrough", "--tour", "--max-states", "--max-memory",
          "--jobs"},
         "every story state a player can reach",
         "Plays every chapter (chapter 0 on its built-in tables) from its entry by every hotspot a\n"
         "player can pick, with the engine's own story steps, and reports pages never shown or never on\n"
         "the screen while the game waits for a key, choices never offered, scenes never reached,\n"
         "states from which the chapter can no longer end (with the shortest way there), threads that\n"
         "never end, flags required but never set, and the messages and pictures nothing shows. What\n"
         "chapter 0's built-in tables cause, and a dead end marked dead-end in the source, is a note.\n"
         "Exit status 1 when there is a problem.\n",
         explore},
        {"publish",
         "",
         "DATA OUT",
         2,
         2,
         {"--single-file", "--title", "--engine"},
         "the comic in DATA as a web page that plays it",
         "OUT becomes a folder for any static web server: index.html, the engine (page.js, morvantis.js,\n"
         "morvantis.wasm) and data/comic.bin, one file holding the comic's files of DATA, the ones the\n"
         "game opens (no saved game, no other file), which the page fetches in one request. With\n"
         "--single-file, OUT is one HTML file holding all of it, which also plays opened straight from\n"
         "the disk. OUT may not lie inside DATA nor hold it. The page keeps the player's saved games in\n"
         "the browser.\n"
         "The folder keeps a record of what was written, .morvantis-publish; publishing into it again\n"
         "removes the files the last publish wrote and this one does not, and says so. Only a file the\n"
         "record names inside the folder, reached through no link and as it was written, is removed;\n"
         "every other file in the folder stays.\n",
         publish_comic_page},
    };
    // Callers get the shared table by const reference; run_tool copies it before adding further
    // commands, so the additions of one call do not show up in the next.
    return table;
}

namespace {

// Gives "picture encode" for a command within a group and plain "build" for one with an empty
// name, without a trailing space.
std::string full_name(const Command& c) {
    return std::string(c.group) + (c.name.empty() ? "" : " " + std::string(c.name));
}

// The returned test holds a reference to the command, not a copy, so the command must outlive it.
// In run_tool it points into the local command list, which lives until the command has returned.
options::Taken taken_by(const Command& c) {
    return [&c](const options::Option& o) { return c.options.count(o.name) != 0; };
}

// Builds the usage text from the tables, so a change to a row shows up in it without further work.
// The build command gives "morvantis-tool build SOURCE DATA [--watch]".
std::string usage_line(const Command& c) {
    std::string line = "morvantis-tool " + full_name(c) + " " + std::string(c.arguments);
    // Walks the option table rather than the command's own set, so options appear in the same
    // order for every command.
    for (const options::Option& o : tool_options()) {
        if (!c.options.count(o.name)) continue;
        std::string written(o.name);
        if (!o.value_name.empty()) written += " " + std::string(o.value_name);
        // Brackets mark what may be left out. A required option goes without them: music render
        // ends in " --seconds S", while picture decode shows "[--chapter N]".
        line += o.required ? " " + written : " [" + written + "]";
    }
    return line;
}

// Takes the list as a parameter instead of calling tool_commands(), so commands handed to run_tool
// by its caller are listed too.
void print_overview(std::ostream& out, const std::vector<Command>& commands) {
    out << "morvantis-tool: makes every data file of the game from readable sources, and back.\n\n";
    for (const Command& c : commands) {
        std::string line = "  " + full_name(c) + " " + std::string(c.arguments);
        // Pads the line so the summaries start at column 44, yet keeps at least two spaces after a
        // long entry. "  build SOURCE DATA" has 19 characters and is filled up to 44; an entry of
        // 43 would become 45, pushing its own summary one column to the right.
        line.resize(std::max<std::size_t>(line.size() + 2, 44), ' ');
        out << line << c.summary << "\n";
    }
    out << "\n\"morvantis-tool COMMAND --help\" tells more; \"morvantis-tool --version\" the release. Exit\n"
           "status: 0 done, 1 problems found or a malformed input, 2 a usage error.\n";
}

// Prints the commands of one group with their full usage lines, options included. The stream is
// the caller's choice: the error stream when a command word is left out, the normal output when
// help was asked for.
void print_group(std::ostream& out, std::string_view group, const std::vector<Command>& commands) {
    out << "morvantis-tool " << group << ":\n";
    for (const Command& c : commands)
        if (c.group == group) out << "  " << usage_line(c) << "\n      " << c.summary << "\n";
}

// Writes the full help of one command: usage, summary, then the longer text and the option list,
// in the order the row asks for.
void print_command(std::ostream& out, const Command& c) {
    out << "usage: " << usage_line(c) << "\n" << c.summary << ".\n";
    // The same test that limits parsing limits this list, so the help shows just the options that
    // the command accepts.
    const std::string listed = options::help(tool_options(), help_column, taken_by(c));
    // With the options first, the help text follows the list directly, with no blank line between
    // them.
    if (c.options_first) {
        out << "\n" << listed << c.help;
        return;
    }
    // Each part brings the blank line before it, so an empty part leaves no gap. For palette
    // compile, which has neither help text nor options, the output ends after the summary.
    if (!c.help.empty()) out << "\n" << c.help;
    if (!listed.empty()) out << "\n" << listed;
}

// The bare word "help" counts only where this is called, at the place of a command word. Among the
// words after a command, the stop words in conventions apply, and they leave out "help", so there
// it is an ordinary argument and can be a file name.
bool wants_help(const std::string& a) {
    return a == "--help" || a == "-h" || a == "help";
}

// The common ending of every wrong call: the reason, the usage line if there is one, and a pointer
// to the list of commands, all on the error stream. Callers pass an empty usage when no command
// has been settled on yet, as for an unknown group.
int usage_error(std::ostream& err, const std::string& text, const std::string& usage) {
    err << "morvantis-tool: " << text << "\n";
    if (!usage.empty()) err << "usage: " << usage << "\n";
    err << "(morvantis-tool --help lists the commands)\n";
    return exit_usage;
}

// Words an error from the options parser for the command it concerns.
int usage_error(std::ostream& err, const options::Error& error, const Command& c) {
    // An unknown option is reported with the command's name, because an option missing from this
    // command may well belong to another: "--watch" is known to build but not to picture encode.
    // Other errors keep the parser's own message.
    const std::string text = error.problem == options::Problem::unknown_option
                                 ? full_name(c) + " has no option " + quote_input(error.option)
                                 : error.message;
    return usage_error(err, text, usage_line(c));
}

}  // namespace

// The first word selects a group, and the second a command within it unless the group is itself a
// command. Each check returns as soon as it fails, so a command's function is called only with a
// number of arguments its row allows and options that passed the checks. The result is the
// process's exit status.
int run_tool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
             std::span<const Command> more) {
    // A copy, so that the caller's commands can join the list for this call only. The pointer and
    // the option test taken below refer into this vector, so nothing may be added to it after the
    // next line.
    std::vector<Command> commands = tool_commands();
    commands.insert(commands.end(), more.begin(), more.end());
    // Calling the tool with no words prints the same overview as --help, but on the error stream
    // and with exit_usage, so a script that lost its arguments does not pass for a success.
    if (arguments.empty()) {
        print_overview(err, commands);
        return exit_usage;
    }
    if (wants_help(arguments[0])) {
        print_overview(out, commands);
        return exit_done;
    }
    // Recognised only as the first word; after a command it goes to the options parser like any
    // other word.
    if (arguments[0] == "--version") {
        out << "morvantis-tool " << release_version << "\n";
        return exit_done;
    }
    const std::string& group = arguments[0];
    const auto in_group = [&](const Command& c) { return c.group == group; };
    // Settled before anything looks inside the group, so the code below can count on at least one
    // command bearing this name.
    if (std::none_of(commands.begin(), commands.end(), in_group))
        return usage_error(err, "unknown command \"" + quote_input(group) + "\"", "");

    const Command* command = nullptr;
    // Index of the first word that belongs to the command itself: 1 after "build", 2 after
    // "picture encode".
    std::size_t next = 1;
    // The loop does not stop at the first match, so the last one wins. A command from the caller
    // with the same group and an empty name therefore takes the place of the table's own, since
    // the caller's are appended at the end.
    for (const Command& c : commands)
        if (c.group == group && c.name.empty()) command = &c;
    // Only a group made up of named commands needs a second word. For "build SOURCE DATA" this
    // block is skipped and SOURCE is read as an argument, not as a command name.
    if (command == nullptr) {
        // The size is tested first, so arguments[1] is read only when it exists. "picture" alone
        // prints the group on the error stream with exit_usage; "picture --help" prints the same
        // text on the normal output with exit_done.
        if (arguments.size() < 2 || wants_help(arguments[1])) {
            print_group(arguments.size() < 2 ? err : out, group, commands);
            return arguments.size() < 2 ? exit_usage : exit_done;
        }
        // Here too the last match wins, so a command from the caller can replace one of the same
        // group and name.
        for (const Command& c : commands)
            if (c.group == group && c.name == arguments[1]) command = &c;
        if (command == nullptr)
            return usage_error(
                err, "\"" + quote_input(group) + "\" has no command \"" + quote_input(arguments[1]) + "\"",
                "");
        // Both the group and the command name are used up, so the arguments start at the third
        // word.
        next = 2;
    }

    // A command's words are checked in this order: how they are written, how many arguments there
    // are, then what the options' values are.
    const std::vector<std::string_view> words(arguments.begin() + std::ptrdiff_t(next), arguments.end());
    // Kept in a variable because parsing and the later check must apply the same choice of
    // options.
    const options::Taken taken = taken_by(*command);
    // The words are views into the caller's strings, so nothing is copied here. The result holds
    // either an error or the parsed words, and the error is dealt with before the other form is
    // taken out.
    auto read = options::parse(words, tool_options(), conventions, taken);
    if (const auto* error = std::get_if<options::Error>(&read)) return usage_error(err, *error, *command);
    options::Parsed& parsed = std::get<options::Parsed>(read);
    // Comes before the count of arguments, so that "build --help" shows the help instead of
    // complaining that SOURCE and DATA are missing.
    if (!parsed.stop_word.empty()) {
        print_command(out, *command);
        return exit_done;
    }
    if (parsed.arguments.size() < command->positional_min ||
        parsed.arguments.size() > command->positional_max)
        return usage_error(err, full_name(*command) + " takes " + std::string(command->arguments),
                           usage_line(*command));
    // Comes after the count on purpose: "picture encode a.png --chapter 12" is first told which
    // arguments the command takes, and the chapter outside 0-9 is reported once OUT.bin is there
    // as well.
    if (auto error = options::check(parsed, tool_options(), conventions, taken))
        return usage_error(err, *error, *command);

    // Gathers all that the command may use. The streams are passed as pointers to the caller's
    // own, so a command's output goes wherever run_tool was told to write.
    Invocation in;
    in.out = &out;
    in.err = &err;
    // Makes strings of the arguments, which the command functions then use by position.
    in.arguments.assign(parsed.arguments.begin(), parsed.arguments.end());
    // Each given option is found by its index in the table and stored under its name without the
    // dashes: "--chapter 3" puts the value's text under "chapter", and "--watch" makes the "watch"
    // entry that build_command asks for. Since conventions refuses repeats, no entry overwrites an
    // earlier one.
    for (const options::Given& given : parsed.given)
        in.options[std::string(tool_options()[given.option].name.substr(2))] = given.value.text;
    // The command's return value becomes the tool's exit status as it stands.
    return command->run(in);
}

}  // namespace morvantis::kit
