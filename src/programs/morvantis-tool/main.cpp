// morvantis-tool: the authoring kit's command. Everything it does lives in the kit's library.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "common/interrupt_cleanup.h"
#include "kit/tool_command_line.h"
#include "studio/studio_command.h"

int main(int argc, char** argv) {
    // This comes before the command starts, so an interrupt during its work finds the cleanup
    // installed.
    morvantis::install_interrupt_cleanup();
    try {
        // The program's own name is left out. The copy is made inside the try, so its failure is
        // reported too.
        const std::vector<std::string> arguments(argv + 1, argv + argc);
        return morvantis::kit::run_tool(arguments, std::cout, std::cerr,
                                        morvantis::studio::studio_commands());
    } catch (const std::exception& error) {
        std::cerr << "morvantis-tool: stopped: " << error.what() << '\n';
    } catch (...) {
        std::cerr << "morvantis-tool: stopped by an unexpected error\n";
    }
    // Both handlers arrive here, so an exception ends in status 1.
    return 1;
}
