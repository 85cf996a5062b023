#pragma once
// A published page read as a browser's tokenizer reads it, as far as its structure goes: the elements
// with their attributes, and what raw text (a script's, a title's) each holds. Made for the pages
// `morvantis-tool publish` writes, which the tests and the publish fuzz target hold to the template's
// structure; a page this reading cannot follow exactly is marked as a problem rather than guessed at.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morvantis::testing {

struct HtmlTag {
    std::string name;  // lower case; "/name" for an end tag, "!" for a doctype or comment
    std::vector<std::pair<std::string, std::string>> attributes;  // names lower case, values decoded
    std::string text;  // a script's or style's text as it stands, a title's or textarea's decoded
};

struct HtmlPage {
    std::vector<HtmlTag> tags;
    std::string problem;  // empty when the page was read to its end
};

HtmlPage read_html(std::string_view page);

// The tags and their attributes' names, one tag a line: what a value must not change.
std::string html_structure(const HtmlPage& page);

}  // namespace morvantis::testing
