// The program's entry: reads the options, makes the PC and its host (a window, or the headless runner
// on virtual time), runs the game until it ends, and writes the requested outputs whichever way it ended.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/interrupt_cleanup.h"
#include "common/quote_input.h"
#include "common/read_file.h"
#include "common/replace_file.h"
#include "game/driver/chapter_reload.h"
#include "game/driver/main_loop.h"
#include "game/driver/new_game.h"
#include "game/driver/state_json.h"
#include "host/headless/headless_host.h"
#include "host/headless/headless_recorders.h"
#include "host/headless/standard_input_lines.h"
#include "host/key_script.h"
#include "host/player_places.h"
#include "host/recording_host.h"
#include "host/screen_dump.h"
#include "host/window.h"
#include "host/window_settings.h"
#include "machine/machine.h"
#include "machine/program_end.h"
#include "programs/morvantis/command_line.h"
#include "programs/morvantis/coverage.h"
#include "programs/morvantis/data_places.h"
#include "programs/morvantis/pointer_view.h"
#include "programs/morvantis/slot_view.h"
#include "programs/morvantis/spoken_text.h"

namespace {

using namespace morvantis;

constexpr int exit_usage = 2;
constexpr int exit_failure = 1;

void complain(std::string_view message) {
    std::cerr << program_name << ": " << message << '\n';
}

int usage_error(std::string_view message) {
    complain(message);
    std::cerr << "Try '" << program_name << " --help'.\n";
    return exit_usage;
}

bool write_text_file(const std::string& path, const std::string& text, std::string& error) {
    std::string reason;
    if (!write_whole_file(path, text, reason)) {
        error = "cannot write " + quote_input(path, quoted_path_chars) + ": " + reason;
        return false;
    }
    return true;
}

bool write_end_outputs(const CommandLine& options, const Game& game, machine::RunEnd end) {
    bool ok = true;
    std::string error;
    const machine::Ega& ega = game.machine.ega;
    if (!options.screen_png.empty() && !host::write_screen_png(ega, options.screen_png, error))
        ok = (complain(error), false);
    if (!options.screen_raw.empty() && !host::write_screen_raw(ega, options.screen_raw, error))
        ok = (complain(error), false);
    if (!options.state_json.empty() && !write_text_file(options.state_json, state_json(game, end), error))
        ok = (complain(error), false);
    return ok;
}

// The outputs written at the end, and a window's recording, are tried before the run (a temporary
// made and removed), so a run is not played only to find its output refused, and a recording that
// cannot be made is not taken for a display that cannot open. An earlier run's frames are cleared only
// after these, so not for a run that will not start.
bool outputs_can_be_written(const CommandLine& options) {
    for (const std::string* path : {&options.screen_png, &options.screen_raw, &options.state_json,
                                    &options.coverage, &options.window.record_path}) {
        if (path->empty() || *path == "-") continue;
        ReplacementFile probe;
        if (std::string reason; !probe.open(*path, reason)) {
            complain("cannot write " + quote_input(*path, quoted_path_chars) + ": " + reason);
            return false;
        }
    }
    return true;
}

#ifndef MORVANTIS_COMIC_FROM_BINARY
#define MORVANTIS_COMIC_FROM_BINARY ""
#endif

// The key script of --keys FILE (not of --keys - headless, read line by line as the game runs); a
// usage error's exit status when it cannot be read.
std::optional<int> read_key_script_file(const CommandLine& options, const std::string& shown,
                                        host::KeyScript& script) {
    const bool standard_input = options.keys_file == "-";
    const FileRead text = standard_input ? read_bounded_stream(STDIN_FILENO, default_read_limit)
                                         : read_bounded_file(options.keys_file, default_read_limit);
    if (!text.bytes) return usage_error("cannot read the key script " + shown + ": " + text.problem);
    auto parsed = host::parse_key_script(*text.bytes);
    if (const auto* error = std::get_if<host::KeyScriptError>(&parsed)) {
        return usage_error(shown + ":" + std::to_string(error->line) + ":" + std::to_string(error->column) +
                           ": " + error->message);
    }
    script = std::move(std::get<host::KeyScript>(parsed));
    return std::nullopt;
}

// The data directory, and the story names --start and --flags use from it; a usage error's exit status
// when it will not do.
std::optional<int> settle_data_directory(CommandLine& options) {
    if (!options.data_given) options.data_directory = default_data_directory(MORVANTIS_COMIC_FROM_BINARY);
    std::error_code ec;
    if (!std::filesystem::is_directory(options.data_directory, ec))
        return usage_error("the data directory \"" + quote_input(options.data_directory, quoted_path_chars) +
                           "\" is not a directory");
    if (options.start_needs_names) {
        const std::optional<StartNames> names = read_start_names(options.data_directory);
        if (!names)
            return usage_error("--start and --flags use the story's names, but the data directory has no " +
                               std::string(start_names_file) + " (morvantis-tool build writes it)");
        if (const auto error = read_start(options, &*names)) return usage_error(error->message);
    }
    return std::nullopt;
}

// A reload asked for in the window: the current chapter read again when a file of it changed.
host::ReloadAnswer reload_for(Game& game, const std::set<std::string>& changed) {
    using Outcome = host::ReloadAnswer::Outcome;
    // The pointer shows only while the command reader waits: not at the title, a prompt or the ending,
    // whose screens a reload would spoil.
    if (game.pointer.visible == 0) return host::ReloadAnswer{Outcome::later, ""};
    bool relevant = changed.empty();
    for (const std::string& name : changed) relevant = relevant || is_chapter_data_file(game, name);
    if (!relevant) return host::ReloadAnswer{Outcome::ignored, ""};
    if (auto problem = reload_current_chapter(game)) return host::ReloadAnswer{Outcome::refused, *problem};
    return host::ReloadAnswer{Outcome::reloaded, ""};
}

// The exit status of a headless run that stopped before the game ended it: a line of standard input
// that is no key script, or a limit passed.
std::optional<int> cut_short(const CommandLine& options, const host::HeadlessHost& headless,
                             host::HeadlessRecorders& recorders) {
    if (const auto& error = headless.script_error())
        return usage_error("standard input:" + std::to_string(error->line) + ":" +
                           std::to_string(error->column) + ": " + error->message);
    if (headless.time_limit_passed()) {
        complain("the run would pass its limit of " + std::to_string(options.max_ticks) +
                 " ticks of virtual time (--max-ticks); nothing was written");
        return exit_failure;
    }
    if (recorders.frames_limit_passed()) {
        recorders.frames()->discard();
        complain("the run would pass its limit of " + std::to_string(options.max_frames) +
                 " frames (--max-frames); nothing was written");
        return exit_failure;
    }
    return std::nullopt;
}

int run(CommandLine options) {
    host::KeyScript script;
    const bool standard_input = options.keys_file == "-";
    const bool keys_from_standard_input = standard_input && options.headless;
    const std::string shown =
        standard_input ? std::string("standard input") : quote_input(options.keys_file, quoted_path_chars);
    if (!options.keys_file.empty() && !keys_from_standard_input)
        if (const auto status = read_key_script_file(options, shown, script)) return *status;
    if (const auto status = settle_data_directory(options)) return *status;

    machine::Machine machine(options.data_directory, options.memory_kb * 1024u);
    if (const std::optional<std::string> saves = save_directory_for(options.data_directory))
        machine.dos.set_write_directory(*saves);

    host::StandardInputLines standard_input_lines;
    std::optional<host::HeadlessHost> headless;
    std::unique_ptr<host::WindowHost> window;
    host::HeadlessRecorders recorders;
    if (options.headless) {
        std::string error;
        if (!recorders.open({options.speaker_log, options.audio_wav, options.frames_directory,
                             options.max_frames, options.frames_on_pages},
                            error)) {
            complain(error);
            return exit_failure;
        }
        if (!outputs_can_be_written(options)) return exit_failure;
        if (recorders.frames() && !recorders.frames()->clear_earlier_frames(error)) {
            complain(error);
            return exit_failure;
        }
        headless.emplace(machine.timer, std::move(script));
        headless->set_max_ticks(options.max_ticks);
        if (keys_from_standard_input)
            headless->set_line_source([&standard_input_lines] { return standard_input_lines.next(); });
        recorders.attach(machine, *headless);
        machine.host = &*headless;
    } else {
        if (!outputs_can_be_written(options)) return exit_failure;
        std::string error;
        window = host::WindowHost::open(options.window, std::move(script), error);
        if (!window) {
            complain("cannot open a window: " + error);
            complain("to run without a display, use --headless (with --keys FILE)");
            return exit_failure;
        }
        window->attach(machine);
        machine.host = window.get();
    }
    // --record: the bytes the game reads, at the one place every front end hands them over.
    host::SessionRecorder session;
    std::optional<host::RecordingHost> recording;
    if (const std::string& path = options.window.record_path; !path.empty()) {
        std::string error;
        if (!session.open(
                path, error,
                window ? host::SessionRecorder::Source::window : host::SessionRecorder::Source::headless)) {
            complain(error);
            return exit_failure;
        }
        host::WindowHost* seen = window.get();
        recording.emplace(
            *machine.host,
            [seen, &machine] { return seen ? seen->ticks_counted() : machine.timer.ticks_elapsed(); },
            session);
        machine.host = &*recording;
    }

    const std::unique_ptr<Game> game = make_game(machine);
    if (headless) recorders.attach_pages(machine.ega, pointer_view(*game), *headless);
    CoverageRecorder coverage;
    // Speech is the window's alone: a headless run's outputs are the same with --speak as without.
    SpeechWitness speech([&window](host::SpokenText text) { window->speak(std::move(text)); });
    // The window's list of the slots follows the game's slot prompt.
    SlotPromptWitness slot_prompt;
    WitnessList told;
    if (!options.coverage.empty()) told.add(coverage);
    if (window && options.window.speak) told.add(speech);
    if (window) told.add(slot_prompt);
    if (!told.empty()) game->witness = &told;
    GamePointerGuide guide;
    guide.follow(*game);
    host::ScriptCursor& cursor = window ? window->script() : headless->script();
    cursor.set_guide(&guide);
    if (window) {
        window->set_reload_handler(
            [&game = *game](const std::set<std::string>& changed) { return reload_for(game, changed); });
        window->set_pointer_view(pointer_view(*game));
        window->set_slot_view(slot_view(slot_prompt));
    }
    const machine::ProgramTerminated termination = machine::run_until_terminated([&game, &options] {
                                                       if (options.start)
                                                           run_game_from(*game, *options.start);
                                                       else
                                                           run_game(*game);
                                                   }).value_or(machine::ProgramTerminated{});
    if (window) window->shut_down();
    if (std::string error; !session.close(error)) complain(error);
    // A run that did not end as the game ends writes nothing: the recorders' temporaries go with them.
    if (headless)
        if (const auto status = cut_short(options, *headless, recorders)) return *status;

    std::vector<std::string> recording_problems;
    const bool recorded = recorders.finish(machine, recording_problems);
    for (const std::string& problem : recording_problems) complain(problem);
    bool written = write_end_outputs(options, *game, termination.end);
    std::string coverage_error;
    if (!options.coverage.empty() && !write_text_file(options.coverage, coverage.json(), coverage_error))
        written = (complain(coverage_error), false);
    if (const auto& failed = cursor.failure()) {
        complain(shown + ":" + std::to_string(failed->line) + ":" + std::to_string(failed->column) + ": " +
                 failed->message);
        return exit_failure;
    }
    if ((!recorded || !written) && termination.exit_status == 0) return exit_failure;
    return termination.exit_status;
}

int run_program(int argc, char** argv) {
    std::vector<std::string_view> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    auto parsed = parse_command_line(arguments);
    if (const auto* error = std::get_if<CommandLineError>(&parsed)) return usage_error(error->message);
    // A window starts from the player's kept settings, which the command line overrides for the run;
    // a headless run neither reads nor writes them.
    if (const CommandLine& first = std::get<CommandLine>(parsed);
        !first.headless && !first.help && !first.version) {
        if (const std::filesystem::path folder = host::settings_folder(std::getenv); !folder.empty()) {
            const std::string path = (folder / "settings").string();
            std::vector<std::string> warnings;
            const host::WindowOptions kept = host::load_window_settings(path, {}, warnings);
            for (const std::string& warning : warnings) complain(path + ": " + warning);
            parsed = parse_command_line(arguments, kept);
            std::get<CommandLine>(parsed).window.settings_file = path;
        }
    }
    const CommandLine& options = std::get<CommandLine>(parsed);
    if (options.help) {
        std::cout << usage_text();
        return 0;
    }
    if (options.version) {
        std::cout << program_name << ' ' << program_version << '\n';
        return 0;
    }
    if (options.headless) install_interrupt_cleanup();
    return run(options);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run_program(argc, argv);
    } catch (const std::exception& error) {
        complain(std::string("stopped: ") + error.what());
    } catch (...) {
        complain("stopped by an unexpected error");
    }
    return exit_failure;
}
