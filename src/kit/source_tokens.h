#pragma once
// The lexical layer shared by the kit's line-oriented sources (scores, story, palette): UTF-8 text cut
// into lines of tokens, each token knowing its line and column for the error messages.
//
// Whitespace separates tokens; ',' and ':' are tokens of their own; a '#' that begins a token begins a
// comment that runs to the end of the line (so "c#" is one token, "c #x" a token and a comment).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/kit_result.h"

namespace morvantis::kit {

// One UTF-8 character: its code point and how many bytes it takes; nullopt for a malformed sequence.
struct Utf8Char {
    char32_t code = 0;
    int length = 0;
};
std::optional<Utf8Char> decode_utf8(std::string_view text, std::size_t at);
void append_utf8(std::string& out, char32_t code);

// The source cut into lines, "\n" or "\r\n" ended; a leading byte-order mark is skipped. Fails only on
// malformed UTF-8, naming the line and column.
struct TextLine {
    int number = 0;
    std::string_view text;
};
Result<std::vector<TextLine>> split_lines(std::string_view text, const std::string& file);

struct Token {
    std::string text;
    int line = 0;
    int column = 0;
};

struct TokenLine {
    int number = 0;
    std::vector<Token> tokens;  // never empty: lines with no token are left out
};
Result<std::vector<TokenLine>> tokenize(std::string_view text, const std::string& file);

// Walks the tokens of one line, with the checks every parser needs. Every failure names the token (or
// the end of the line) it happened at.
class TokenCursor {
  public:
    TokenCursor(const TokenLine& line, const std::string& file) : line_(line), file_(file) {}

    bool at_end() const { return next_ >= line_.tokens.size(); }
    const Token* peek() const { return at_end() ? nullptr : &line_.tokens[next_]; }
    bool peek_is(std::string_view text) const { return !at_end() && line_.tokens[next_].text == text; }
    const Token& take() { return line_.tokens[next_++]; }
    // Takes the next token if it is `text`.
    bool accept(std::string_view text);

    Result<const Token*> expect_token(std::string_view what);
    Result<bool> expect(std::string_view text);
    // A number from `min` to `max` (decimal, "-" for negatives, or 0x hexadecimal).
    Result<long> expect_number(long min, long max, std::string_view what);
    Result<bool> expect_end();

    // A problem at the next token, or at the end of the line when there is none.
    Problem problem_here(std::string text) const;
    Problem problem_at(const Token& token, std::string text) const;
    const std::string& file() const { return file_; }

  private:
    const TokenLine& line_;
    const std::string& file_;
    std::size_t next_ = 0;
};

// Parses a whole token as a number; nullopt when it is not one.
std::optional<long> parse_number(std::string_view text);

}  // namespace morvantis::kit
