#pragma once
// morvantis-tool run inside the test process: its exit status and what it wrote to each stream.
#include <string>
#include <vector>

namespace morvantis::testing {

struct ToolRun {
    int status = -1;
    std::string out, err;
};

ToolRun run_tool_here(const std::vector<std::string>& arguments);

}  // namespace morvantis::testing
