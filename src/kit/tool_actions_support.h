#pragma once
// What the commands share: how they report a problem and a written file.
#include <string>

#include "kit/kit_result.h"
#include "kit/tool_command_line.h"

namespace morvantis::kit {

// Prints the problem and gives exit_problems.
int fail(const Invocation& in, const Problem& problem);
// Reports the file written and gives exit_done.
int written(const Invocation& in, const std::string& path, const std::string& what);

}  // namespace morvantis::kit
