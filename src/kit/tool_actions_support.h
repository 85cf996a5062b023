#pragma once
// What the commands share: how they report a problem and a written file.
#include <string>

#include "kit/kit_result.h"
#include "kit/output_files.h"
#include "kit/tool_command_line.h"

namespace morvantis::kit {

// An input of the command, as read_input gives it: the file, or its bytes as the build read them.
Result<Bytes> read_input(const Invocation& in, const std::string& path,
                         std::size_t limit = default_read_limit);
// The same as the reader gives it, for readers that word their own problems.
FileRead read_command_input(const Invocation& in, const std::string& path, std::size_t limit);

// Writes the command's output whole, or gives it to the build that runs the command.
std::optional<Problem> write_command_output(const Invocation& in, const std::string& path,
                                            const Bytes& bytes);

// Prints the problem and gives exit_problems.
int fail(const Invocation& in, const Problem& problem);
// Reports the file written and gives exit_done.
int written(const Invocation& in, const std::string& path, const std::string& what);

}  // namespace morvantis::kit
