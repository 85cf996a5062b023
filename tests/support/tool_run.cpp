/*
 * Passes string streams to the tool's entry function in place of real ones, so tests can compare
 * its output.
 */
#include "support/tool_run.h"

#include <sstream>

#include "kit/tool_command_line.h"

namespace morvantis::testing {

ToolRun run_tool_here(const std::vector<std::string>& arguments) {
    std::ostringstream out, err;
    ToolRun run;
    run.status = kit::run_tool(arguments, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

}  // namespace morvantis::testing
