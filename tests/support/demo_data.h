#pragma once
// The demo comic of demo/: its data files made by demo/make-data with the authoring kit into a scratch
// directory, and the page-by-page replay of its key scripts in this process.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/record/game.h"
#include "machine/program_end.h"
#include "support/test_rig.h"

namespace morvantis::testing {

extern const std::string demo_game_dir;  // the comic's sources: demo/ of the source tree

struct CommandResult {
    int exit_status = -1;
    std::string output;  // standard output and standard error together
};

// Runs a command other than the game (the kit, the data script) and collects what it printed.
CommandResult run_command(const std::vector<std::string>& arguments, const TempDir& scratch);

#if defined(MORVANTIS_TOOL_BINARY)
struct DemoData {
    DemoData();
    TempDir dir;
    TempDir scratch;
    CommandResult built;
};
#endif

// The moment the game waits for the key after the last key of one line of a key script.
struct Page {
    int line = 0;      // the script's line, from 1; 0 is the wait before the first key (the title)
    std::string note;  // the line's comment
    const Game* game = nullptr;
    std::vector<std::uint8_t> screen;  // 640 x 200 colour numbers
    std::string state;                 // the state JSON a run of the script up to here would write
};

struct PagesRun {
    bool parsed = false;  // false when the script has an error; nothing was played
    machine::RunEnd end = machine::RunEnd::keys_exhausted;
    int pages = 0;
};

// Plays `script` on the data directory in this process and calls `at_page` at every line's end.
PagesRun play_pages(const std::string& data_dir, const std::string& script,
                    const std::function<void(const Page&)>& at_page);

}  // namespace morvantis::testing
