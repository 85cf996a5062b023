#pragma once
// Message sources and message files (texteN.bin).
//
// A message source is UTF-8 text. "[N]" on a line of its own starts message N ("[N name]" names it,
// "[name]" is the number after the one before, named; numbers rise; skipped
// numbers become empty messages); the lines that follow are its text, each line break a newline of the
// game, blank lines before the next "[N]" left out. Lines that begin with "#" are comments. Markup in
// braces: {colour N} (or {color N}) sets colour index N, {at R,C} moves to text row R and column C,
// {nl} is a newline inside a line, {code N} is font byte N as it stands, {colour-byte B} is the colour
// code with argument byte B (112-127, the second spelling of a colour; 127 also ends the message, as
// the game reads it). A header line "%header" with five byte values before the first message keeps a
// file's own 5-byte header. A message whose text begins with {wrap} has its words (after the markup
// that leads its first line) filled into lines that end by column 38, from the column of its {at R,C}
// (10 without one); a blank line in it is a line break.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kit/data_file_writers.h"
#include "kit/kit_result.h"

namespace morvantis::kit {

inline constexpr std::uint8_t code_newline = 13;
inline constexpr std::uint8_t code_colour = 27;
inline constexpr std::uint8_t code_move = 31;
inline constexpr std::size_t message_body_limit = 8'192;

struct SourcePlace {
    int line = 0;  // 0: none
    int column = 0;
};

struct MessageSet {
    std::vector<Bytes> messages;  // the bytes of message 1, 2, ... without their terminators
    std::optional<std::array<std::uint8_t, 5>> header;  // kept from a file whose header is not the kit's
    std::vector<int> source_lines;  // from a source: the line of "[n]" for message n, 0 for one it skips
    // From a source: for every byte of message n, the source character it comes from.
    std::vector<std::vector<SourcePlace>> places;
    std::map<std::string, int, std::less<>> names;  // from a source: "[5 harbour]" or "[harbour]"
    // A message written in another source (a text in a story source): that file, by number; its places
    // and source line are that file's.
    std::map<int, std::string> files;
};

// The source's messages; the problem names its line and column. A source can have several: every
// character and markup a text cannot hold is one. `all`, when given, gets every problem, in the order
// of the lines (the result's first).
Result<MessageSet> parse_message_source(std::string_view source, const std::string& file,
                                        std::vector<Problem>* all = nullptr);
// One message's text with its markup (no "[N]" lines), as a test or fixture writes it.
Result<Bytes> compile_message_text(std::string_view text, const std::string& file = "message");

// The whole texteN.bin.
Bytes message_set_file(const MessageSet& set);

// A message file's messages, checked against everything the game reads: the 5-byte header, at most
// 8,192 bytes of messages, each closed by 127, at most 99, only glyph bytes and well-formed codes.
Result<MessageSet> read_message_file(std::span<const std::uint8_t> bytes, const std::string& file);

// The source that parses back to exactly `set`, each message in `names` under its name ("[5 harbour]").
std::string print_message_source(const MessageSet& set, const std::map<int, std::string>& names = {});

}  // namespace morvantis::kit
