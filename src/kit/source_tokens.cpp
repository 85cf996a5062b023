/*
 * Turns UTF-8 source text into lines of tokens, then lets a parser walk one line at a time. Every
 * character is decoded once while the lines are cut, so later steps can decode again without
 * testing for failure. Columns count characters, not bytes, which keeps reported positions right
 * after accented letters. The cursor's checks move on only past a token they accept, so a failure
 * names the token that caused it.
 */
#include "kit/source_tokens.h"

#include <charconv>

#include "common/quote_input.h"

namespace morvantis::kit {

// The lead byte gives the length and the top bits, and each further byte adds six: C3 A9 starts as
// 3 and ends as 3 * 64 + 41 = 233. `at` must lie inside the text, since the first byte is read
// before any size test.
std::optional<Utf8Char> decode_utf8(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return std::uint8_t(text[i]); };
    const std::uint8_t b0 = byte(at);
    if (b0 < 0x80) return Utf8Char{b0, 1};
    int length = 0;
    char32_t code = 0;
    if ((b0 & 0xE0) == 0xC0) {
        length = 2;
        code = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3;
        code = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4;
        code = b0 & 0x07;
    } else {
        return std::nullopt;
    }
    // Refuses a sequence cut short by the end of the text before the loop would read past it.
    if (text.size() - at < std::size_t(length)) return std::nullopt;
    for (int i = 1; i < length; ++i) {
        const std::uint8_t b = byte(at + std::size_t(i));
        if ((b & 0xC0) != 0x80) return std::nullopt;
        code = (code << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not characters.
    static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // `smallest` is indexed by length: C0 80 decodes to 0 in two bytes, below 0x80, and is
    // refused.
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
    return Utf8Char{code, length};
}

// Picks the shortest form by the size of the code, so 233 becomes C3 A9. The code is not checked:
// the caller must pass a real character.
void append_utf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out.push_back(char(code));
    } else if (code < 0x800) {
        out.push_back(char(0xC0 | (code >> 6)));
        out.push_back(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(char(0xE0 | (code >> 12)));
        out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(char(0x80 | (code & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (code >> 18)));
        out.push_back(char(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(char(0x80 | (code & 0x3F)));
    }
}

// The lines are views into `text`, which must outlive them. Empty lines are kept so that numbers
// match the file, but a newline at the very end adds no further line.
Result<std::vector<TextLine>> split_lines(std::string_view text, const std::string& file) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<TextLine> lines;
    int number = 1;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Without a newline `end` is npos, and npos + 1 wraps to 0: nothing would be removed and
        // the loop would not end.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        int column = 1;
        for (std::size_t i = 0; i < line.size(); ++column) {
            const auto c = decode_utf8(line, i);
            if (!c) return source_problem(file, number, column, "this is not UTF-8 text");
            i += std::size_t(c->length);
        }
        lines.push_back(TextLine{number, line});
        ++number;
    }
    return lines;
}

// Tokens copy their text, so the result does not depend on `text` staying alive. "a:b" gives three
// tokens, at columns 1, 2 and 3.
Result<std::vector<TokenLine>> tokenize(std::string_view text, const std::string& file) {
    auto lines = split_lines(text, file);
    if (!lines.ok()) return lines.problem();
    std::vector<TokenLine> out;
    for (const TextLine& line : lines.value()) {
        TokenLine tokens{line.number, {}};
        int column = 1;
        bool extending = false;  // the last token goes on with the next character
        for (std::size_t i = 0; i < line.text.size(); ++column) {
            const Utf8Char c = *decode_utf8(line.text, i);
            const std::string_view raw = line.text.substr(i, std::size_t(c.length));
            i += std::size_t(c.length);
            if (c.code == ' ' || c.code == '\t') {
                extending = false;
            } else if (c.code == '#' && !extending) {
                break;
            } else if (c.code == ',' || c.code == ':') {
                tokens.tokens.push_back(Token{std::string(raw), line.number, column});
                // A separator also closes itself, so in "a:#x" the '#' begins a comment.
                extending = false;
            } else if (extending) {
                tokens.tokens.back().text.append(raw);
            } else {
                tokens.tokens.push_back(Token{std::string(raw), line.number, column});
                extending = true;
            }
        }
        if (!tokens.tokens.empty()) out.push_back(std::move(tokens));
    }
    return out;
}

std::optional<long> parse_number(std::string_view text) {
    bool negative = false;
    if (!text.empty() && text[0] == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    int base = 10;
    // The sign is already off, so "-0x10" is -16. A bare "0x" stays decimal and fails on its
    // unread x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    // One sign at most: from_chars would read a second one, and "--9223372036854775808" negated twice
    // is past what a long holds.
    if (text.empty() || text[0] == '-') return std::nullopt;
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The whole token must be used up: "12a" stops at the a and is refused, as is a value too
    // large for a long.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return negative ? -value : value;
}

bool TokenCursor::accept(std::string_view text) {
    if (!peek_is(text)) return false;
    ++next_;
    return true;
}

Problem TokenCursor::problem_at(const Token& token, std::string text) const {
    return source_problem(file_, token.line, token.column, std::move(text));
}

// At the end of the line the column is one past the last token, counted in characters: a
// two-character token at column 5 gives column 7. This relies on the line having at least one
// token.
Problem TokenCursor::problem_here(std::string text) const {
    if (!at_end()) return problem_at(line_.tokens[next_], std::move(text));
    const Token& last = line_.tokens.back();
    int column = last.column;
    for (std::size_t i = 0; i < last.text.size();) {
        i += std::size_t(decode_utf8(last.text, i)->length);
        ++column;
    }
    return source_problem(file_, line_.number, column, std::move(text));
}

// The pointer leads into the cursor's line and is good only as long as that line lives.
Result<const Token*> TokenCursor::expect_token(std::string_view what) {
    if (at_end()) return problem_here("expected " + std::string(what) + " here");
    return &take();
}

Result<bool> TokenCursor::expect(std::string_view text) {
    if (accept(text)) return true;
    return problem_here("expected \"" + std::string(text) + "\" here");
}

Result<long> TokenCursor::expect_number(long min, long max, std::string_view what) {
    if (at_end()) return problem_here("expected " + std::string(what) + " here");
    const Token& token = *peek();
    const auto value = parse_number(token.text);
    if (!value)
        return problem_here("expected " + std::string(what) + ", found \"" + quote_input(token.text) + "\"");
    if (*value < min || *value > max)
        return problem_here(std::string(what) + " must be " + std::to_string(min) + " to " +
                            std::to_string(max) + ", not " + quote_input(token.text));
    // The cursor moves only now, after the range test, because problem_here above reports the
    // token it stands on.
    ++next_;
    return *value;
}

Result<bool> TokenCursor::expect_end() {
    if (at_end()) return true;
    return problem_here("unexpected \"" + quote_input(peek()->text) + "\" at the end of the line");
}

}  // namespace morvantis::kit
