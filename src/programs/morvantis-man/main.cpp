// morvantis-man PROGRAM FILE: writes the manual page of morvantis or morvantis-tool from the tables
// their --help is made of. The build runs it; the pages are installed with the programs.
#include <algorithm>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "common/man_page.h"
#include "common/quote_input.h"
#include "kit/tool_command_line.h"
#include "programs/morvantis/command_line.h"
#include "studio/studio_command.h"

namespace {

using namespace morvantis;

// The page is filled by position: name, manual section, version, one-line summary, synopsis, then
// an empty section list that the calls below extend in order. A section is a title, prose and a
// list of entries; most of these fill only the prose or only the entries and leave the other
// empty.
man::Page game_page() {
    man::Page page{std::string(program_name),
                   "6",
                   std::string(program_version),
                   "an EGA interactive comic, played with the keyboard, a mouse or a game pad",
                   "morvantis [options]",
                   {}};
    page.sections.push_back(
        {"DESCRIPTION",
         "An interactive comic told in pictures and text on the EGA screen, with its tune on the PC "
         "speaker, on a model of the PC of its day. It runs in a window, or headless on virtual time "
         "for scripts and checks.\n\n"
         "Without --data the game reads the comic in the current directory when that holds one, and "
         "otherwise the demo comic installed with it. When the data directory cannot be written, the "
         "saved games go to $XDG_DATA_HOME/morvantis/ID (~/.local/share/morvantis/ID by default), a "
         "folder for each comic: ID is made from the comic's files, as its published web page names its "
         "saves, so two comics never share slots.",
         {}});
    page.sections.push_back({"OPTIONS", "", man::option_entries(command_line_options())});
    page.sections.push_back({"KEYS", "", man::option_entries(game_keys())});
    // The note comes without its "Key script: " heading, since the section's title already says
    // it.
    page.sections.push_back({"KEY SCRIPTS", key_script_note(), {}});
    page.sections.push_back({"EXIT STATUS", exit_status_note(), {}});
    page.sections.push_back({"SEE ALSO", "morvantis-tool(1)", {}});
    return page;
}

man::Page tool_page() {
    man::Page page{"morvantis-tool",
                   "1",
                   std::string(program_version),
                   "makes every data file of the game from readable sources, and back",
                   "morvantis-tool COMMAND [arguments] [options]",
                   {}};
    std::vector<man::Entry> commands;
    // This vector is the function's own, so adding the studio's commands to it leaves the kit's
    // list as it was.
    std::vector<kit::Command> all = kit::tool_commands();
    // Both calls must give the same range, because the two iterators are used as a pair.
    all.insert(all.end(), studio::studio_commands().begin(), studio::studio_commands().end());
    for (const kit::Command& c : all) {
        // The tag is the group, the name if there is one, and the arguments. Skipping an empty
        // name keeps a double space out of it.
        std::string tag(c.group);
        if (!c.name.empty()) tag += " " + std::string(c.name);
        tag += " " + std::string(c.arguments);
        // The summaries carry no full stop of their own, so one is added here before any help text
        // follows.
        std::string text = std::string(c.summary) + ".";
        if (!c.help.empty()) text += " " + std::string(c.help);
        // The help is broken into lines for a terminal; as an entry here it has to be one run of
        // words.
        std::replace(text.begin(), text.end(), '\n', ' ');
        commands.push_back({tag, text});
    }
    page.sections.push_back(
        {"DESCRIPTION",
         "The authoring kit of morvantis(6): pictures (PNG), texts, tunes and story tables "
         "written in readable sources become the game's data files, and back; a whole data "
         "directory is checked before anyone plays it. \"morvantis-tool COMMAND --help\" "
         "tells the same as this page about one command.",
         {}});
    page.sections.push_back({"COMMANDS", "", commands});
    page.sections.push_back({"OPTIONS", "Each command takes only the options its help lists.",
                             man::option_entries(kit::tool_options())});
    page.sections.push_back(
        {"EXIT STATUS", "0 done, 1 problems found or a malformed input, 2 a usage error.", {}});
    page.sections.push_back({"SEE ALSO", "morvantis(6)", {}});
    return page;
}

}  // namespace

int main(int argc, char** argv) {
    // Any count but two arguments leaves this empty, which matches neither program and ends in the
    // usage error. Past that check argv[2] is known to exist.
    const std::string which = argc == 3 ? argv[1] : "";
    if (which != "morvantis" && which != "morvantis-tool") {
        std::cerr << "usage: morvantis-man morvantis|morvantis-tool FILE\n";
        return 2;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << man::page_text(which == "morvantis" ? game_page() : tool_page());
    // Closing flushes what is still buffered, so the one test below covers a failed open, write or
    // flush. Left to the destructor, a full disk would go unnoticed and the build would see status
    // 0.
    out.close();
    if (!out) {
        std::cerr << "morvantis-man: cannot write " << quote_input(argv[2], quoted_path_chars) << "\n";
        return 1;
    }
    return 0;
}
