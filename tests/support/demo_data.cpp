/*
 * Replays a key script against a game built in this process and reports a page when the game waits
 * at the end of a script line. play_pages first turns the script into a map from running key-byte
 * totals to lines, then the host's wait observer looks up the bytes delivered so far in it.
 * DemoData supplies a data directory by running the data script through run_command.
 */
#include "support/demo_data.h"

#include <sys/wait.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <variant>

#include "game/driver/main_loop.h"
#include "game/driver/new_game.h"
#include "game/driver/state_json.h"
#include "host/headless/headless_host.h"
#include "host/key_script.h"
#include "host/screen_dump.h"
#include "machine/machine.h"

namespace morvantis::testing {

const std::string demo_game_dir = std::string(MORVANTIS_SOURCE_DIR) + "/demo";

CommandResult run_command(const std::vector<std::string>& arguments, const TempDir& scratch) {
    std::string command;
    // Single quotes keep spaces and shell characters literal, so an argument must not hold a
    // single quote itself.
    for (const std::string& a : arguments) command += "'" + a + "' ";
    command += ">'" + scratch.file("output") + "' 2>&1";
    const int status = std::system(command.c_str());
    // A command that did not exit normally has no exit status to read, and gives -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_text_file(scratch.file("output"))};
}

#if defined(MORVANTIS_TOOL_BINARY)
// The struct declares built after dir and scratch, so both directories exist when this initialiser
// uses them.
DemoData::DemoData()
    : built(
          run_command({demo_game_dir + "/make-data", MORVANTIS_TOOL_BINARY, dir.path().string()}, scratch)) {}
#endif

namespace {

std::size_t key_bytes(const std::string& line) {
    const auto parsed = host::parse_key_script(line);
    if (!std::holds_alternative<host::KeyScript>(parsed)) return 0;
    std::size_t bytes = 0;
    for (const host::ScriptToken& token : std::get<host::KeyScript>(parsed).tokens)
        if (token.kind == host::KeyToken::Kind::byte) bytes += token.keys();
    return bytes;
}

std::string comment_of(const std::string& line) {
    const std::size_t hash = line.find('#');
    if (hash == std::string::npos) return "";
    std::size_t from = line.find_first_not_of(" #", hash);
    return from == std::string::npos ? "" : line.substr(from);
}

}  // namespace

PagesRun play_pages(const std::string& data_dir, const std::string& script,
                    const std::function<void(const Page&)>& at_page) {
    PagesRun run;
    auto parsed = host::parse_key_script(script);
    if (!std::holds_alternative<host::KeyScript>(parsed)) return run;
    run.parsed = true;

    // The key bytes typed by the end of each line that has any, and the line they end.
    std::map<std::size_t, std::pair<int, std::string>> line_ends{{0, {0, "the title"}}};
    std::istringstream lines(script);
    std::string line;
    std::size_t bytes = 0;
    for (int number = 1; std::getline(lines, line); ++number) {
        const std::size_t n = key_bytes(line);
        if (n == 0) continue;
        bytes += n;
        // Lines that type 2, 0 and 3 bytes give the entries 2 and 5; a keyless line is skipped
        // above, or it would replace the entry of the line before it.
        line_ends[bytes] = {number, comment_of(line)};
    }

    machine::Machine machine(data_dir, 600u * 1024u);
    host::HeadlessHost keys(machine.timer, std::get<host::KeyScript>(std::move(parsed)));
    machine.host = &keys;
    const std::unique_ptr<Game> game = make_game(machine);
    keys.set_wait_observer([&] {
        // A wait partway through a line has a byte total that is not in the map, and is passed
        // over.
        const auto end = line_ends.find(keys.bytes_delivered());
        if (end == line_ends.end()) return;
        Page page;
        page.line = end->second.first;
        page.note = end->second.second;
        // Borrowed from the local game, so at_page must not keep the pointer after play_pages
        // returns.
        page.game = game.get();
        page.screen = host::screen_colour_numbers(machine.ega);
        page.state = state_json(*game, machine::RunEnd::keys_exhausted);
        ++run.pages;
        at_page(page);
    });
    try {
        run_game(*game);
    } catch (const machine::ProgramTerminated& end) {
        run.end = end.end;
    }
    return run;
}

}  // namespace morvantis::testing
