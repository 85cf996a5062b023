#pragma once
// The command line of morvantis-tool: its commands, their arguments and options, the help at every
// level, and the exit statuses (0 done, 1 a check found problems or an input is malformed, 2 a usage
// error). The tool's main only hands its arguments to run_tool.
#include <cstddef>
#include <cstdint>
#include <map>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/options.h"
#include "common/read_file.h"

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
    // Set by a build: each input's bytes as the build read them, once, to make the step's key. The
    // command reads these and not the files, so what it makes is what the key stands for even when a
    // file is being rewritten meanwhile.
    const std::map<std::string, FileRead>* inputs = nullptr;
    // Set by a build: the outputs are put here, by path, for the build to write them all together.
    std::map<std::string, std::vector<std::uint8_t>>* outputs = nullptr;
};

// One command of the tool: its words ("picture encode"; "check" is a group that is its own command), its
// arguments, the options it takes and its help.
struct Command {
    std::string_view group;
    std::string_view name;  // empty for a command that is its group ("check")
    std::string_view arguments;
    std::size_t positional_min;
    std::size_t positional_max;          // any_number: no limit
    std::set<std::string_view> options;  // by their names in tool_options()
    std::string_view summary;
    std::string_view help;
    int (*run)(const Invocation&);
    bool options_first = false;  // its help lists the options before its text
};

inline constexpr std::size_t any_number = std::size_t(-1);

const std::vector<Command>& tool_commands();

// Every option of every command, in the order the usage lines and the help list them. An option is
// written the same way for every command, whether it takes it or not.
std::span<const options::Option> tool_options();

// `arguments` without the program's name. `more`: the commands of the layers above the kit that the
// program links (the studio), listed and run as the kit's own.
int run_tool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
             std::span<const Command> more = {});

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
int explore(const Invocation& in);
int publish_comic_page(const Invocation& in);
int build_command(const Invocation& in);    // tool_build_actions.cpp
int new_comic(const Invocation& in);        // tool_build_actions.cpp
int preview_command(const Invocation& in);  // tool_picture_actions.cpp

}  // namespace morvantis::kit
