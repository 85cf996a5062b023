/*
 * Turns the text of a key script into tokens, or into an error with the line and column of the
 * token at fault. parse_key_script cuts the text at white space and comments, add_repeated takes
 * off a repeat count, and add_token decides what the rest means. Each token that is accepted adds
 * exactly one entry to the script, which the steps after it rely on when they reach for the last
 * entry. Repeats are stored as a count, not written out.
 */
#include "host/key_script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

#include "common/quote_input.h"
#include "common/text_case.h"
#include "host/pc_keyboard.h"

namespace morvantis::host {

namespace {

// The length is checked first, so a token shorter than the prefix is simply no match.
bool starts_ignoring_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && same_ignoring_case(text.substr(0, prefix.size()), prefix);
}

// One or two hex digits, without the 0x. from_chars stops at the first character it can't use, so
// the end is compared as well: "4g" would otherwise pass as 4.
std::optional<std::uint8_t> hex_byte(std::string_view digits) {
    if (digits.empty() || digits.size() > 2) return std::nullopt;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return std::uint8_t(value);
}

// Decimal digits only, so a sign or an empty text is refused. A number past 4294967295 fails in
// from_chars and is refused rather than wrapped. Hotspot numbers and repeat counts are read
// through here too.
std::optional<std::uint32_t> tick_count(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    for (const char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 10);
    if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

ScriptToken byte_token(std::uint8_t byte) {
    return ScriptToken{KeyToken::Kind::byte, byte};
}

// Adds what one token gives once; the error text when the token means nothing.
std::optional<std::string> add_token(std::string_view token, KeyScript& script, int line, int column) {
    // Comes before every other form, so a single character always stands for its own byte, case
    // kept: "5" gives 0x35, not 5.
    if (token.size() == 1) {
        script.tokens.push_back(byte_token(std::uint8_t(token[0])));
        return std::nullopt;
    }
    if (const PcKey* key = pc_key_named(token)) {
        script.tokens.push_back(byte_token(key->code));
        script.tokens.back().extended = key->extended;
        return std::nullopt;
    }
    if (starts_ignoring_case(token, "0x")) {
        if (const auto byte = hex_byte(token.substr(2))) {
            script.tokens.push_back(byte_token(*byte));
            return std::nullopt;
        }
        return "\"" + quote_input(token) + "\" is not a byte: write 0x and one or two hex digits";
    }
    for (const std::string_view walk : {std::string_view("hotspot:"), std::string_view("pick:")}) {
        if (!starts_ignoring_case(token, walk)) continue;
        const auto number = tick_count(token.substr(walk.size()));
        if (!number || *number < 1 || *number > 12)
            return "\"" + quote_input(token) + "\" names no hotspot: write " + std::string(walk) +
                   " and a hotspot number 1-12";
        ScriptToken t{KeyToken::Kind::hotspot, std::uint8_t(*number)};
        // Compares the prefix from the list, not what was written, so "PICK:3" is a pick as well.
        t.pick = walk == "pick:";
        t.line = line;
        t.column = column;
        script.tokens.push_back(t);
        return std::nullopt;
    }
    // A wait of 0 ticks is accepted.
    if (starts_ignoring_case(token, "wait:")) {
        if (const auto ticks = tick_count(token.substr(5))) {
            ScriptToken t{KeyToken::Kind::wait};
            t.ticks = *ticks;
            script.tokens.push_back(t);
            return std::nullopt;
        }
        return "\"" + quote_input(token) + "\" is not a wait: write wait: and a number of ticks";
    }
    return "unknown key \"" + quote_input(token) + "\"";
}

// TOKEN*N: the token with a count of N. A '*' with no count after it is part of the token ('*' alone
// is its own byte).
std::optional<std::string> add_repeated(std::string_view token, KeyScript& script, int line, int column) {
    // The last star counts: "**3" is the token "*" three times, and "wait:10*3" is a wait of 10
    // ticks with a count of 3.
    const std::size_t star = token.rfind('*');
    if (star == std::string_view::npos || star == 0 || star + 1 == token.size())
        return add_token(token, script, line, column);
    const auto count = tick_count(token.substr(star + 1));
    if (!count || *count < 1 || *count > most_repeats)
        return "\"" + quote_input(token) + "\" is not a repeat: write TOKEN*N with N from 1 to " +
               std::to_string(most_repeats);
    // Must succeed before the count is set: after an error nothing was added, and back() would be
    // an earlier token or none at all.
    if (auto error = add_token(token.substr(0, star), script, line, column)) return error;
    script.tokens.back().count = *count;
    return std::nullopt;
}

// Plain comparisons, so bytes above 0x7F, negative where char is signed, can be passed without a
// cast.
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

std::variant<KeyScript, KeyScriptError> parse_key_script(std::string_view text, std::uint64_t keys_before) {
    KeyScript script;
    int line = 1;
    std::size_t line_start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            // Columns count bytes from 1 after the last newline: in "a\n  up" the second line
            // starts at 2 and "up" at 4, which gives column 3.
            line_start = ++i;
            continue;
        }
        if (is_space(c)) {
            ++i;
            continue;
        }
        // Stops at the newline without taking it, so the branch above still counts the line.
        if (c == '#') {
            while (i < text.size() && text[i] != '\n') ++i;
            continue;
        }
        // A token runs to the next white space or to a '#', which starts a comment even inside it.
        const std::size_t start = i;
        while (i < text.size() && !is_space(text[i]) && text[i] != '#') ++i;
        const int column = int(start - line_start) + 1;
        if (auto error = add_repeated(text.substr(start, i - start), script, line, column))
            return KeyScriptError{line, column, std::move(*error)};
        // Counted as the tokens are read, so the bound costs nothing whatever the repeats say.
        script.keys += script.tokens.back().keys();
        // keys_before uses up part of the same allowance. The min keeps the unsigned subtraction
        // from wrapping: with keys_before at or over the limit the allowance is 0, and the first
        // token that gives a key is refused.
        if (script.keys > most_script_keys - std::min(keys_before, most_script_keys))
            return KeyScriptError{line, column,
                                  "the script gives more than " + std::to_string(most_script_keys) +
                                      " keys, the most one script may give (repeats counted)"};
    }
    // Text with nothing but white space and comments ends here too, as a script without tokens.
    return script;
}

}  // namespace morvantis::host
