#pragma once
// How a run of the program ends. DOS's terminate service (function 4Ch) never returns to its caller;
// the model unwinds the game's stack back to whoever started the machine, carrying the status, so that
// a test or the runner can look at the machine afterwards and start a fresh one.
#include <cstdint>
#include <optional>
#include <utility>

namespace morvantis::machine {

enum class RunEnd : std::uint8_t {
    quit,            // the player confirmed the quit prompt (or closed the window)
    ending,          // Esc at the final picture
    keys_exhausted,  // headless: the game waited for a key the script does not have
    fatal,           // the allocation error at start
    window_closed,   // the player closed the window while the game waited for a key; the game then
                     // leaves as after a confirmed quit, so a finished run never reports this
};

const char* run_end_name(RunEnd end);  // "quit", "ending", "keys-exhausted", "fatal", "window-closed"

struct ProgramTerminated {
    RunEnd end = RunEnd::quit;
    int exit_status = 0;
};

// Calls `run` and catches the end of the program there: how it ended, or nothing when `run` returned
// without the program ending (a part of the game run on its own).
template <typename Run>
std::optional<ProgramTerminated> run_until_terminated(Run&& run) {
    try {
        std::forward<Run>(run)();
    } catch (const ProgramTerminated& end) {
        return end;
    }
    return std::nullopt;
}

}  // namespace morvantis::machine
