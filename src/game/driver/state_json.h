#pragma once
// The state at the end of a run as JSON: how the run ended, the story state, the working state, the
// pointer, text and music state, the virtual ticks and every file opened. Tools and tests read it.
#include <string>

#include "machine/program_end.h"

namespace morvantis {

struct Game;

std::string state_json(const Game& g, machine::RunEnd end);

}  // namespace morvantis
