// morvantis-tool: the authoring kit's command. Everything it does lives in the kit's library.
#include <iostream>
#include <string>
#include <vector>

#include "kit/tool_command_line.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return morvantis::kit::run_tool(arguments, std::cout, std::cerr);
}
