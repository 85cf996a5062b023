/*
 * Builds roff source by appending strings. option_entries() turns an option table into tagged
 * entries fit for a Section; page_text() writes the header, NAME and SYNOPSIS, then each Section
 * in order. Paragraphs are joined before they are escaped, because escaped() keeps line breaks and
 * guards the start of each line.
 */
#include "common/man_page.h"

namespace morvantis::man {

namespace {

// Text as roff reads it: backslashes and hyphens escaped, no line starting with a control character.
std::string escaped(std::string_view text) {
    std::string out;
    bool line_start = true;
    for (const char c : text) {
        // roff takes a leading dot or apostrophe as a request; the zero-width \& in front makes it
        // plain text, so ".5" becomes "\&.5".
        if (line_start && (c == '.' || c == '\'')) out += "\\&";
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
        line_start = c == '\n';
    }
    return out;
}

// The help's lines of one option or paragraph as one line of running text.
std::string joined(std::string_view text) {
    std::string out;
    for (const char c : text) out += c == '\n' ? ' ' : c;
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string written(const options::Option& o) {
    std::string tag(o.name);
    if (!o.alias.empty()) tag += ", " + std::string(o.alias);
    if (!o.value_name.empty()) tag += " " + std::string(o.value_name);
    return tag;
}

}  // namespace

std::vector<Entry> option_entries(std::span<const options::Option> table) {
    std::vector<Entry> entries;
    // Grows while options lack help: "-a" and "-b" without it, then "--size N" with it, give one
    // entry tagged "-a, -b, --size N".
    std::string shared;  // the tags of options that share the next help
    for (const options::Option& o : table) {
        const std::string tag = shared.empty() ? written(o) : shared + ", " + written(o);
        if (o.help.empty()) {
            shared = tag;
            continue;
        }
        shared.clear();
        entries.push_back(Entry{tag, joined(o.help)});
    }
    // Options at the table's end with no help after them still get an entry, with empty text.
    if (!shared.empty()) entries.push_back(Entry{shared, ""});
    return entries;
}

std::string page_text(const Page& page) {
    std::string out = ".TH " + escaped(page.name) + " " + page.section + " \"\" \"" + escaped(page.name) +
                      " " + escaped(page.version) + "\"\n";
    out += ".SH NAME\n" + escaped(page.name) + " \\- " + escaped(page.summary) + "\n";
    out += ".SH SYNOPSIS\n" + escaped(page.synopsis) + "\n";
    for (const Section& s : page.sections) {
        out += ".SH " + escaped(s.title) + "\n";
        if (!s.text.empty()) {
            std::string_view rest = s.text;
            // With "A\n\nB", `at` is 1, so three characters go and "B" is left; the last paragraph
            // finds npos and takes all that remains.
            for (std::size_t at; !rest.empty();
                 rest.remove_prefix(at == std::string_view::npos ? rest.size() : at + 2)) {
                at = rest.find("\n\n");
                out += ".PP\n" + escaped(joined(rest.substr(0, at))) + "\n";
            }
        }
        for (const Entry& e : s.entries) {
            out += ".TP\n.B " + escaped(e.tag) + "\n";
            if (!e.text.empty()) out += escaped(e.text) + "\n";
        }
    }
    return out;
}

}  // namespace morvantis::man
