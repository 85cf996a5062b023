#pragma once
// The program's options. The game itself takes none; these say where its "current directory" is, where
// its keys come from, and what the runner writes out at the end of a run.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "common/options.h"
#include "common/version.h"
#include "game/driver/main_loop.h"
#include "host/window.h"
#include "programs/morvantis/start_names.h"

namespace morvantis {

inline constexpr std::string_view program_name = "morvantis";
inline constexpr std::string_view program_version = release_version;
inline constexpr std::uint32_t default_memory_kb = 600;
// 24 hours of the 18.2065 Hz timer tick: more virtual time than any run needs, little enough that a tiny
// script cannot ask for unbounded output.
inline constexpr std::uint32_t default_max_ticks = 1'573'040;
// The most frames --frames writes unless --max-frames says otherwise: the demo comic's walkthrough takes
// 3,407, and the names keep their four digits.
inline constexpr std::uint32_t default_max_frames = 9'999;

struct CommandLine {
    std::string data_directory = ".";
    bool data_given = false;  // --data was given
    bool headless = false;
    std::string keys_file;  // empty: no script; "-": standard input
    std::string screen_png;
    std::string screen_raw;
    std::string state_json;
    std::string audio_wav;         // headless only
    std::string speaker_log;       // headless only
    std::string frames_directory;  // headless only
    bool frames_on_pages = false;  // --frames-on pages: a frame only when more than the pointer changed
    std::string coverage;          // --coverage FILE
    std::uint32_t memory_kb = default_memory_kb;
    std::uint32_t max_ticks = default_max_ticks;    // headless only
    std::uint32_t max_frames = default_max_frames;  // headless only
    std::string start_text;                         // --start as written
    std::string flags_text;                         // --flags as written
    std::optional<StartPoint> start;                // read from both
    bool start_needs_names = false;                 // they use the story's names: read_start with them
    host::WindowOptions window;
    bool help = false;
    bool version = false;
};

struct CommandLineError {
    std::string message;
};

// `arguments` without the program's own name; the window's choices start from `window_start` (the
// player's kept settings), which the options given override.
std::variant<CommandLine, CommandLineError> parse_command_line(std::span<const std::string_view> arguments,
                                                               const host::WindowOptions& window_start = {});

// Reads start_text and flags_text into `start`; see command_line.cpp.
std::optional<CommandLineError> read_start(CommandLine& c, const StartNames* names);

// The options as the parser reads them and the help lists them.
std::span<const options::Option> command_line_options();

std::string usage_text();
// The help's closing paragraphs: the key script, the game's keys and the exit status.
std::string usage_notes();
// The game's keys as the help's notes list them and the manual page's KEYS section: each row's keys
// as the name, what they do as the help (one line of the notes per line), laid out as the options are.
std::span<const options::Option> game_keys();
// The notes' paragraphs on the key script and the exit status, without their headings.
std::string key_script_note();
std::string exit_status_note();

}  // namespace morvantis
