#include "programs/morvantis/command_line.h"

#include <charconv>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>

namespace morvantis {

namespace {

// The largest amount whose bytes still fit the memory model's 32-bit count.
constexpr std::uint32_t max_memory_kb = std::numeric_limits<std::uint32_t>::max() / 1024;

std::optional<std::uint32_t> whole_number(std::string_view text, std::uint32_t low, std::uint32_t high) {
    if (text.empty()) return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (error != std::errc{} || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

}  // namespace

std::variant<CommandLine, CommandLineError> parse_command_line(std::span<const std::string_view> arguments) {
    CommandLine options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view option = arguments[i];
        std::optional<std::string_view> attached;  // the value of "--option=value"
        if (option.starts_with("--")) {
            if (const std::size_t equals = option.find('='); equals != std::string_view::npos) {
                attached = option.substr(equals + 1);
                option = option.substr(0, equals);
            }
        }

        auto flag = [&](bool& target) -> std::optional<CommandLineError> {
            if (attached) return CommandLineError{std::string(option) + " takes no value"};
            target = true;
            return std::nullopt;
        };
        auto value = [&](std::string_view& target) -> std::optional<CommandLineError> {
            if (attached) {
                target = *attached;
            } else if (i + 1 < arguments.size()) {
                target = arguments[++i];
            } else {
                return CommandLineError{std::string(option) + " needs a value"};
            }
            if (target.empty()) return CommandLineError{std::string(option) + " needs a value"};
            return std::nullopt;
        };
        auto text = [&](std::string& target) -> std::optional<CommandLineError> {
            std::string_view v;
            if (auto e = value(v)) return e;
            target = std::string(v);
            return std::nullopt;
        };
        auto number = [&](auto& target, std::uint32_t low,
                          std::uint32_t high) -> std::optional<CommandLineError> {
            std::string_view v;
            if (auto e = value(v)) return e;
            const auto n = whole_number(v, low, high);
            if (!n)
                return CommandLineError{std::string(option) + " needs a whole number from " +
                                        std::to_string(low) + " to " + std::to_string(high) + ", not " +
                                        quoted(v)};
            target = static_cast<std::remove_reference_t<decltype(target)>>(*n);
            return std::nullopt;
        };

        std::optional<CommandLineError> error;
        if (option == "--help" || option == "-h") {
            error = flag(options.help);
        } else if (option == "--version") {
            error = flag(options.version);
        } else if (option == "--headless") {
            error = flag(options.headless);
        } else if (option == "--data") {
            error = text(options.data_directory);
        } else if (option == "--keys") {
            error = text(options.keys_file);
        } else if (option == "--screen-png") {
            error = text(options.screen_png);
        } else if (option == "--screen-raw") {
            error = text(options.screen_raw);
        } else if (option == "--state-json") {
            error = text(options.state_json);
        } else if (option == "--audio-wav") {
            error = text(options.audio_wav);
        } else if (option == "--speaker-log") {
            error = text(options.speaker_log);
        } else if (option == "--frames") {
            error = text(options.frames_directory);
        } else if (option == "--memory-kb") {
            error = number(options.memory_kb, 0, max_memory_kb);
        } else if (option == "--scale") {
            error = number(options.window.scale, 1, 16);
        } else if (option == "--fullscreen") {
            error = flag(options.window.fullscreen);
        } else if (option == "--volume") {
            error = number(options.window.volume_percent, 0, 100);
        } else if (option == "--mute") {
            error = flag(options.window.mute);
        } else if (option == "--aspect") {
            std::string_view v;
            error = value(v);
            if (!error && v == "4:3") {
                options.window.aspect = host::WindowAspect::four_three;
            } else if (!error && v == "square") {
                options.window.aspect = host::WindowAspect::square;
            } else if (!error) {
                error = CommandLineError{"--aspect is 4:3 or square, not " + quoted(v)};
            }
        } else if (option == "--integer-scaling") {
            error = flag(options.window.integer_scaling);
        } else if (option == "--record") {
            error = text(options.window.record_path);
        } else if (option.starts_with("-")) {
            error = CommandLineError{"unknown option " + quoted(option)};
        } else {
            error = CommandLineError{"unexpected argument " + quoted(option)};
        }
        if (error) return *error;
    }
    if (options.help || options.version) return options;

    // These record the speaker and the screen over virtual time, which only the headless runner has.
    if (!options.headless) {
        for (const auto& [name, given] :
             {std::pair{"--audio-wav", &options.audio_wav}, std::pair{"--speaker-log", &options.speaker_log},
              std::pair{"--frames", &options.frames_directory}})
            if (!given->empty()) return CommandLineError{std::string(name) + " needs --headless"};
    } else if (!options.window.record_path.empty()) {
        return CommandLineError{
            "--record records a session in the window; a headless run has its key script"};
    }
    return options;
}

std::string usage_text() {
    return R"(Usage: morvantis [options]

  --data DIR          directory holding the data files and the saved-game slot files: the game's
                      "current directory". Default: the current directory.
  --headless          no window and no audio device; virtual time; keys only from --keys.
  --keys FILE         key script ('-' = standard input). In a window, scripted keys come first, then live keys.
  --screen-png FILE   at the end of the run: the 640x200 screen as an indexed PNG in the standard EGA colours.
  --screen-raw FILE   at the end of the run: 128,000 bytes, the colour number 0-15 of every pixel,
                      rows from the top, each row left to right.
  --state-json FILE   at the end of the run: the story state and the engine's working state as JSON.
  --audio-wav FILE    headless: the speaker output over the virtual time, 16-bit mono PCM WAV at 48,000 Hz.
  --speaker-log FILE  headless: one line per timer tick, "TICK DIVISOR" with the divisor sounding when that
                      tick's handler has returned, or "TICK -" when the speaker is silent; TICK counts from 1.
  --frames DIR        headless: DIR/0001.png, 0002.png, ... one each time the game starts waiting for a key.
  --memory-kb N       conventional memory free for the program's allocations, in KB (default 600).
  --scale N           window: the starting size (1-16, default 3).
  --fullscreen        window: start in fullscreen (Alt+Enter switches).
  --aspect A          window: 4:3, the original display's shape (default), or square (rows doubled).
  --integer-scaling   window: whole-number scale factors only.
  --volume N          window: the speaker's volume in percent (0-100, default 100).
  --mute              window: start with the sound off.
  --record FILE       window: write the session as a key script that --headless --keys FILE replays.
  --help, --version

Key script: tokens separated by white space, '#' starts a comment. Enter, Space, Esc, Tab, Backspace;
Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del, F1-F10 (sent as 0 and the scan code); any single
character; 0xNN for a raw byte; wait:N lets N timer ticks pass before the next key.

Exit status: 0 after a quit, the ending or (headless) the end of the key script; 1 after the fatal
memory error or when a window or an output file cannot be made; 2 for a usage error.
)";
}

}  // namespace morvantis
