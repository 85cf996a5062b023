#pragma once
// The text of a message source turned into the game's bytes, shared by the files of message sources:
// the markup, the font's characters, {wrap}'s filling, and the source place of every byte.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/kit_result.h"
#include "kit/message_source.h"
#include "kit/source_tokens.h"

namespace morvantis::kit::message_text {

inline constexpr std::uint8_t colour_base_low = 56;    // "8": colour index 0
inline constexpr std::uint8_t colour_base_high = 112;  // the second spelling of index 0
inline constexpr std::uint8_t row_base = 64;
inline constexpr std::uint8_t column_base = 65;
inline constexpr int text_rows = 25;
inline constexpr int text_columns = 40;

inline bool blank(std::string_view line) {
    return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// A stretch of a source line: its line, the column of its first character, its text. A compiled line is
// one or more of them; `space_before` joins a piece to the one before it with a space, as {wrap} does.
struct Piece {
    int line = 0;
    int column = 1;
    std::string_view text;
    bool space_before = false;
};
using PieceLine = std::vector<Piece>;

// The source lines as they stand, one piece each; their text begins at `first_column` of the source's
// lines (a text written indented in a story source begins further in).
std::vector<PieceLine> whole_lines(const std::vector<TextLine>& lines, int first_column = 1);
// A message that begins with {wrap}: its words, after the markup that leads its first line, filled into
// lines no wider than the text area from the message's column ({at R,C}; 10 without it) to column 38;
// a blank line keeps a paragraph break. Any other message: whole_lines.
std::vector<PieceLine> wrap_lines(const std::vector<TextLine>& lines, int first_column = 1);
// The lines as the game's bytes, joined by newlines, with the source place of each byte; every bad
// character or markup is a problem of its own.
void compile_lines(const std::vector<PieceLine>& lines, const std::string& file, Bytes& out,
                   std::vector<SourcePlace>& places, std::vector<Problem>& problems);

// One message's text lines (the blank lines after it left out) as the game's bytes, {wrap} filled;
// {colour-byte 127} may only end it, as its 127 is the message's end (a problem at `at` otherwise, and
// false: nothing of the source after it is read).
bool compile_message(const std::vector<TextLine>& text, int first_column, const std::string& file,
                     long number, SourcePlace at, Bytes& bytes, std::vector<SourcePlace>& places,
                     std::vector<Problem>& found);

}  // namespace morvantis::kit::message_text
