#pragma once
// `morvantis-tool studio SRC [DATA]`: the studio's place among the tool's commands.
#include <span>

#include "kit/tool_command_line.h"

namespace morvantis::studio {

std::span<const kit::Command> studio_commands();

}  // namespace morvantis::studio
