// The program's entry: reads the options, makes the PC and its host (a window, or the headless runner
// on virtual time), runs the game until it ends, and writes the requested outputs whichever way it ended.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "game/driver/main_loop.h"
#include "game/driver/new_game.h"
#include "game/driver/state_json.h"
#include "host/headless/frame_recorder.h"
#include "host/headless/headless_host.h"
#include "host/headless/speaker_log.h"
#include "host/key_script.h"
#include "host/screen_dump.h"
#include "host/wav_recorder.h"
#include "host/window.h"
#include "machine/machine.h"
#include "programs/morvantis/command_line.h"
#include "programs/morvantis/data_places.h"
#include "programs/morvantis/pointer_view.h"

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

std::optional<std::string> read_whole(const std::string& path) {
    if (path == "-") {
        std::ostringstream text;
        text << std::cin.rdbuf();
        if (std::cin.bad()) return std::nullopt;
        return text.str();
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return text;
}

// What the headless runner records while the game runs: the speaker tick by tick, its sound, and a
// picture of the screen at every wait for a key.
struct HeadlessRecorders {
    std::optional<host::SpeakerLog> speaker_log;
    std::optional<host::WavRecorder> wav;
    std::optional<host::FrameRecorder> frames;

    bool open(const CommandLine& options, std::string& error) {
        if (!options.speaker_log.empty() && !speaker_log.emplace().open(options.speaker_log, error))
            return false;
        if (!options.audio_wav.empty() && !wav.emplace().open(options.audio_wav, error)) return false;
        if (!options.frames_directory.empty() && !frames.emplace(options.frames_directory).prepare(error))
            return false;
        return true;
    }

    void attach(machine::Machine& machine, host::HeadlessHost& host) {
        if (wav) machine.speaker.set_listener([this](const machine::SpeakerChange& c) { wav->push(c); });
        if (speaker_log || wav) {
            machine.timer.set_tick_observer([this, &machine](std::uint64_t tick) {
                if (speaker_log) speaker_log->record_tick(tick, machine.speaker.sounding_divisor());
                if (wav) wav->advance_to(machine.timer.now_cycles());
            });
        }
        if (frames) host.set_wait_observer([this, &machine] { frames->capture(machine.ega); });
    }

    // Completes the files; every problem is reported, and any makes the result false.
    bool finish(const machine::Machine& machine) {
        bool ok = true;
        std::string error;
        if (speaker_log && !speaker_log->close(error)) ok = (complain(error), false);
        if (wav && !wav->close(machine.timer.now_cycles(), error)) ok = (complain(error), false);
        if (frames && !frames->finish(error)) ok = (complain(error), false);
        return ok;
    }
};

bool write_text_file(const std::string& path, const std::string& text, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        error = "cannot write " + path;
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

#ifndef MORVANTIS_COMIC_FROM_BINARY
#define MORVANTIS_COMIC_FROM_BINARY ""
#endif

int run(CommandLine options) {
    host::KeyScript script;
    if (!options.keys_file.empty()) {
        const std::string shown =
            options.keys_file == "-" ? std::string("standard input") : options.keys_file;
        const std::optional<std::string> text = read_whole(options.keys_file);
        if (!text) return usage_error("cannot read the key script " + shown);
        auto parsed = host::parse_key_script(*text);
        if (const auto* error = std::get_if<host::KeyScriptError>(&parsed)) {
            return usage_error(shown + ":" + std::to_string(error->line) + ":" +
                               std::to_string(error->column) + ": " + error->message);
        }
        script = std::move(std::get<host::KeyScript>(parsed));
    }
    if (!options.data_given) options.data_directory = default_data_directory(MORVANTIS_COMIC_FROM_BINARY);
    std::error_code ec;
    if (!std::filesystem::is_directory(options.data_directory, ec))
        return usage_error("the data directory \"" + options.data_directory + "\" is not a directory");

    machine::Machine machine(options.data_directory, options.memory_kb * 1024u);
    if (const std::optional<std::string> saves = save_directory_for(options.data_directory))
        machine.dos.set_write_directory(*saves);

    std::optional<host::HeadlessHost> headless;
    std::unique_ptr<host::WindowHost> window;
    HeadlessRecorders recorders;
    if (options.headless) {
        std::string error;
        if (!recorders.open(options, error)) {
            complain(error);
            return exit_failure;
        }
        headless.emplace(machine.timer, std::move(script));
        recorders.attach(machine, *headless);
        machine.host = &*headless;
    } else {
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

    const std::unique_ptr<Game> game = make_game(machine);
    if (window) window->set_pointer_view(pointer_view(*game));
    machine::ProgramTerminated termination;
    try {
        run_game(*game);
    } catch (const machine::ProgramTerminated& end) {
        termination = end;
    }
    if (window) window->shut_down();

    const bool recorded = recorders.finish(machine);
    const bool written = write_end_outputs(options, *game, termination.end);
    if ((!recorded || !written) && termination.exit_status == 0) return exit_failure;
    return termination.exit_status;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    auto parsed = parse_command_line(arguments);
    if (const auto* error = std::get_if<CommandLineError>(&parsed)) return usage_error(error->message);
    const CommandLine& options = std::get<CommandLine>(parsed);
    if (options.help) {
        std::cout << usage_text();
        return 0;
    }
    if (options.version) {
        std::cout << program_name << ' ' << program_version << '\n';
        return 0;
    }
    return run(options);
}
