#pragma once
// A manual page in the man(7) macros, written from the same tables as a program's --help, so that
// the two cannot tell different stories.
#include <span>
#include <string>
#include <vector>

#include "common/options.h"

namespace morvantis::man {

struct Entry {
    std::string tag;   // set in bold: an option with its value, a command with its arguments
    std::string text;  // lines of plain text, joined into one paragraph
};

struct Section {
    std::string title;
    std::string text;  // a paragraph before the entries; a blank line starts a new one
    std::vector<Entry> entries;
};

struct Page {
    std::string name;     // "morvantis"
    std::string section;  // "6"
    std::string version;  // in the footer
    std::string summary;  // the NAME line after the dash
    std::string synopsis;
    std::vector<Section> sections;
};

// One entry per option of the table, as --help lists them (options without help of their own share).
std::vector<Entry> option_entries(std::span<const options::Option> table);

std::string page_text(const Page& page);

}  // namespace morvantis::man
