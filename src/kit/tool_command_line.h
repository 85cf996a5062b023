#pragma once
// The command line of morvantis-tool: its commands, their arguments and options, the help at every
// level, and the exit statuses (0 done, 1 a check found problems or an input is malformed, 2 a usage
// error). The tool's main only hands its arguments to run_tool.
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace morvantis::kit {

inline constexpr int exit_done = 0;
inline constexpr int exit_problems = 1;
inline constexpr int exit_usage = 2;

// What a command is given: its positional arguments and its options (without the leading "--").
struct Invocation {
    std::vector<std::string> arguments;
    std::map<std::string, std::string> options;
    bool has(const std::string& option) const { return options.count(option) != 0; }
    std::ostream* out = nullptr;  // what the command reports
    std::ostream* err = nullptr;  // the problems
};

// `arguments` without the program's name.
int run_tool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

// The commands (tool_actions.cpp and tool_picture_actions.cpp).
int picture_encode(const Invocation& in);
int picture_decode(const Invocation& in);
int bank_build(const Invocation& in);
int bank_extract(const Invocation& in);
int messages_compile(const Invocation& in);
int messages_decompile(const Invocation& in);
int music_compile(const Invocation& in);
int music_decompile(const Invocation& in);
int music_render(const Invocation& in);
int story_compile(const Invocation& in);
int story_decompile(const Invocation& in);
int story_check(const Invocation& in);
int story_graph(const Invocation& in);
int palette_compile(const Invocation& in);
int palette_decompile(const Invocation& in);
int slot_show(const Invocation& in);
int check_directory(const Invocation& in);

}  // namespace morvantis::kit
