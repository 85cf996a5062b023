/*
 * Builds the help paragraph on key scripts from the keyboard's table of named keys and a fixed
 * sentence on the other tokens, then breaks it at spaces into lines. Because the key names are
 * read from the table, a key added there appears in the help with no change here.
 */
#include "host/key_script_grammar.h"

#include <string_view>
#include <vector>

#include "host/pc_keyboard.h"

namespace morvantis::host {

namespace {

// The tokens other than the named keys.
constexpr std::string_view other_tokens =
    "any single character; 0xNN for a raw byte; wait:N lets N timer ticks pass before the next key; "
    "TOKEN*N repeats a token; hotspot:N walks the pointer to hotspot N, pick:N walks there and presses "
    "Enter.";

// The named keys, the characters first, then the extended ones with the function keys as one range.
std::string named_keys() {
    std::string characters;
    std::string extended;
    for (const PcKey& key : named_pc_keys) {
        // F1's own entry passes the strict comparison and is written below as the start of a
        // range, so only the function keys after it are skipped.
        if (key.extended && key.code > pc_keys::f1_scan &&
            key.code < pc_keys::f1_scan + pc_keys::function_keys)
            continue;
        std::string& list = key.extended ? extended : characters;
        if (!list.empty()) list += ", ";
        list += key.name;
        if (key.code == pc_keys::f1_scan) list += "-F" + std::to_string(pc_keys::function_keys);
    }
    return characters + "; " + extended + " (sent as 0 and the scan code)";
}

std::string wrapped(std::string_view text, std::size_t width) {
    std::string out;
    std::size_t line = 0;
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        // The 1 is the space before the word: at width 10, a line of 6 takes a word of 3 but not
        // one of 4. A word wider than the limit stands whole on its own line.
        if (line > 0 && line + 1 + word.size() > width) {
            out += '\n';
            line = 0;
        } else if (line > 0) {
            out += ' ';
            ++line;
        }
        out += word;
        line += word.size();
        text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
    }
    return out;
}

}  // namespace

std::string key_script_summary(std::size_t width) {
    const std::string text = "Key script: tokens separated by white space, '#' starts a comment. " +
                             named_keys() + "; " + std::string(other_tokens);
    return wrapped(text, width);
}

}  // namespace morvantis::host
