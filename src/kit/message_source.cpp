/*
 * Takes messages between three forms: source text, a MessageSet and the bytes of a message file.
 * Reading a source gathers the lines under each number and, when the next number or the end of the
 * source comes, compiles them and appends the result, so message N stands at index N - 1 beside
 * its places and source line. Reading a file checks each byte and fills the same set without
 * places, and a set can be written out again as a file or as source. The printed source uses
 * markup wherever plain text would be read back as something else.
 */
#include "kit/message_source.h"

#include <algorithm>
#include <cstdlib>

#include "common/quote_input.h"
#include "game/display/messages.h"
#include "kit/font_codes.h"
#include "kit/message_text.h"
#include "kit/source_tokens.h"

namespace morvantis::kit {

namespace {

using message_text::blank;
using message_text::colour_base_high;
using message_text::colour_base_low;
using message_text::column_base;
using message_text::compile_lines;
using message_text::compile_message;
using message_text::row_base;
using message_text::text_columns;
using message_text::text_rows;
using message_text::whole_lines;

// The header a file gets unless it brings its own. read_message_file compares against it and keeps
// a header in the set just when the two differ.
const Bytes kit_header = bin_header('T');

// A name cannot start with a digit or a hyphen, so what follows the bracket tells a number from a
// name at its first character: [5] is a number, [pier-5] a name.
bool name_character(char c, bool first) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           (!first && ((c >= '0' && c <= '9') || c == '-'));
}

// "[N]", "[N name]" or "[name]" alone on its line (a comment may follow). Number 0: the next one.
struct Header {
    long number = 0;
    std::string name;
};

// Gives nullopt for every line that is not a whole header, and the caller then tries broken_header
// and after that takes the line as text. "[5 harbour] # pier" gives 5 and harbour, "[harbour]"
// gives 0 and harbour. Exactly one space may stand between number and name, since a second one
// fails the test of the name's first character.
std::optional<Header> header_of(std::string_view line) {
    if (line.empty() || line[0] != '[') return std::nullopt;
    const std::size_t close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view rest = line.substr(close + 1);
    const std::size_t comment = rest.find('#');
    if (!blank(rest.substr(0, comment))) return std::nullopt;
    std::string_view inside = line.substr(1, close - 1);
    Header header;
    std::size_t digits = 0;
    while (digits < inside.size() && inside[digits] >= '0' && inside[digits] <= '9') ++digits;
    if (digits > 0) {
        // Nine digits fit a 32-bit long. A longer number such as 12345678901 is cut to 123456789,
        // which is still over 99 and is refused by the range check in parse_messages.
        header.number = *parse_number(inside.substr(0, std::min<std::size_t>(digits, 9)));
        inside.remove_prefix(digits);
        if (inside.empty()) return header;
        if (inside[0] != ' ') return std::nullopt;
        inside.remove_prefix(1);
    }
    if (inside.empty() || !name_character(inside[0], true)) return std::nullopt;
    for (const char c : inside)
        if (!name_character(c, false)) return std::nullopt;
    header.name = std::string(inside);
    return header;
}

// Works from the end, so blank lines inside a message stay and become newlines of the game, while
// those that merely separate it from the next header go.
void drop_trailing_blank_lines(std::vector<TextLine>& lines) {
    while (!lines.empty() && blank(lines.back().text)) lines.pop_back();
}

}  // namespace

namespace {

// A line that begins like a message number but is not one alone on its line: where it goes wrong.
std::optional<Problem> broken_header(const TextLine& line, const std::string& file) {
    const std::string_view text = line.text;
    // A digit has to follow the bracket. A line such as "[sighs] Not again." is therefore ordinary
    // text of a message and no problem.
    if (text.size() < 2 || text[0] != '[' || text[1] < '0' || text[1] > '9') return std::nullopt;
    std::size_t digits = 1;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    // "[9 name]": a number and a name, told apart from "[9 name" and "[9 name] text" below.
    std::size_t named = digits;
    if (named < text.size() && text[named] == ' ')
        while (named + 1 < text.size() && name_character(text[named + 1], named == digits)) ++named;
    // Moves on to the closing bracket when a well-formed name comes before it. In "[9 name] text"
    // the index goes from 2 to 7, so the problem points just after the bracket, at column 9. In
    // "[9 name" no bracket is found, the index stays 2 and the problem is the missing ] at column
    // 3.
    if (named > digits && named + 1 < text.size() && text[named + 1] == ']') digits = named + 1;
    const std::string number(text.substr(1, digits - 1));
    if (digits == text.size() || text[digits] != ']')
        return source_problem(file, line.number, int(digits) + 1,
                              "[" + number + " is not closed by ]: message " + number + " begins with [" +
                                  number + "] alone on its line");
    return source_problem(file, line.number, int(digits) + 2,
                          "[" + number + "] begins message " + number +
                              " alone on its line (a comment may follow); its text goes on the lines "
                              "after it");
}

// The number a broken header begins with ("[9 name" is 9; of a longer one its first nine digits).
long broken_header_number(std::string_view text) {
    // Expects a line that broken_header has accepted, so at least one digit follows the bracket
    // and the number can be taken without a test.
    std::size_t digits = 1;
    while (digits < text.size() && digits < 10 && text[digits] >= '0' && text[digits] <= '9') ++digits;
    return *parse_number(text.substr(1, digits - 1));
}

// Every problem of the source goes into `found`, in the order of the lines; the characters and markup a
// message's text cannot hold are each told and the reading goes on, anything else stops it.
MessageSet parse_messages(std::string_view source, const std::string& file, std::vector<Problem>& found) {
    MessageSet set;
    auto lines = split_lines(source, file);
    if (!lines.ok()) {
        found.push_back(lines.problem());
        return set;
    }
    long current = 0;  // the number of the message being read, 0 before the first
    int current_line = 0;
    std::vector<TextLine> text;
    // Counts the bytes of the messages so far with one terminator for each, as they will lie in
    // the file after its header.
    std::size_t body_size = 0;
    // A broken [N line still begins message N for the lines after it: read as the message before it,
    // they would each be a mistake of that message's that the author never made. With no number that
    // rises, its lines belong to no message and are passed over.
    bool skipping = false;

    // Closes the message being read: compiles its lines, fills the numbers skipped before it and
    // appends it. False means the reading must stop. A character without a glyph is put in `found`
    // but still gives true, so later messages are checked as well.
    const auto finish = [&]() -> bool {
        // While lines are being skipped, `current` is still the number of a message that was
        // closed already, or 0. Going on would append that message a second time.
        if (current == 0 || skipping) return true;
        drop_trailing_blank_lines(text);
        Bytes bytes;
        std::vector<SourcePlace> places;
        if (!compile_message(text, 1, file, current, {current_line, 1}, bytes, places, found)) return false;
        // Keeps index and number together. With [2] followed by [5], two messages are stored when
        // 5 is closed, so empty ones go in for 3 and 4, each costing one byte for its terminator.
        while (long(set.messages.size()) < current - 1) {
            set.messages.emplace_back();
            set.places.emplace_back();
            set.source_lines.push_back(0);
            ++body_size;
        }
        body_size += bytes.size() + 1;
        if (body_size > message_body_limit) {
            found.push_back(
                source_problem(file, current_line, 1,
                               "message " + std::to_string(current) + " ends " + std::to_string(body_size) +
                                   " bytes into the messages; the game reads only the first 8192"));
            return false;
        }
        set.messages.push_back(std::move(bytes));
        set.places.push_back(std::move(places));
        set.source_lines.push_back(current_line);
        text.clear();
        return true;
    };

    for (const TextLine& line : lines.value()) {
        // Comes before everything else, so a comment inside a message leaves no line behind, not
        // even an empty one.
        if (!line.text.empty() && line.text[0] == '#') continue;
        if (const auto header = header_of(line.text)) {
            // The message before has to be closed first, because finish reads `current` and
            // `current_line`, which change below.
            if (!finish()) return set;
            skipping = false;
            // A header with a name alone counts on from the message before: [harbour] after [5] is
            // message 6, and as the first header it is message 1.
            const long given = header->number != 0 ? header->number : current + 1;
            const long* n = &given;
            if (!header->name.empty()) {
                if (const auto taken = set.names.find(header->name); taken != set.names.end()) {
                    found.push_back(source_problem(file, line.number, 2,
                                                   "message " + header->name + " is message " +
                                                       std::to_string(taken->second) + " already"));
                    return set;
                }
                set.names[header->name] = int(given);
            }
            if (*n < 1 || *n > max_messages) {
                found.push_back(source_problem(file, line.number, 2,
                                               "message numbers are 1 to 99: a file holds at most 99"));
                return set;
            }
            // Messages are appended in order, so a lower number has no place to go and an equal
            // one would be a second message of the same number.
            if (*n <= current) {
                found.push_back(source_problem(file, line.number, 2,
                                               "message " + std::to_string(*n) + " comes after message " +
                                                   std::to_string(current) + "; numbers must rise"));
                return set;
            }
            current = *n;
            current_line = line.number;
            continue;
        }
        if (auto problem = broken_header(line, file)) {
            found.push_back(*problem);
            if (!finish()) return set;
            const long n = broken_header_number(line.text);
            // After message 7, "[3 pier" cannot begin a message, so its lines are skipped and
            // `current` stays 7, the number the next header has to exceed. "[9 pier" does begin
            // message 9.
            skipping = n <= current || n > max_messages;
            if (!skipping) {
                current = n;
                current_line = line.number;
            }
            continue;
        }
        // Stands after both header checks, so the next line that begins a message, whole or
        // broken, can end the skipping.
        if (skipping) continue;
        if (current != 0) {
            text.push_back(line);
            continue;
        }
        // Reached just before the first message. Once a message has begun, a line with this word
        // is part of its text.
        if (line.text.substr(0, 7) == "%header") {
            TokenLine tokens{line.number, {}};
            auto split = tokenize(line.text.substr(7), file);
            // When the rest of the line is empty or cannot be split, the token list stays empty
            // and the loop below reports that five values are needed.
            if (split.ok() && !split.value().empty()) tokens = split.value()[0];
            std::array<std::uint8_t, 5> header{};
            for (std::size_t k = 0; k < header.size(); ++k) {
                if (k >= tokens.tokens.size()) {
                    found.push_back(source_problem(file, line.number, 1, "%header needs five byte values"));
                    return set;
                }
                const auto v = parse_number(tokens.tokens[k].text);
                if (!v || *v < 0 || *v > 255) {
                    // The tokens were counted from the character after %header, which is seven
                    // characters long, so 7 is added to get the column in the whole line.
                    found.push_back(source_problem(
                        file, line.number, tokens.tokens[k].column + 7,
                        "a header byte is 0 to 255, not " + quote_input(tokens.tokens[k].text)));
                    return set;
                }
                header[k] = std::uint8_t(*v);
            }
            if (tokens.tokens.size() > header.size()) {
                found.push_back(source_problem(file, line.number, tokens.tokens[5].column + 7,
                                               "%header takes five bytes"));
                return set;
            }
            set.header = header;
            continue;
        }
        if (!blank(line.text)) {
            found.push_back(
                source_problem(file, line.number, 1, "text before the first message number such as [1]"));
            return set;
        }
    }
    // No header follows the last message, so it is closed here. The result is not needed: nothing
    // is left to read, and a failure is already in `found`.
    finish();
    return set;
}

}  // namespace

Result<MessageSet> parse_message_source(std::string_view source, const std::string& file,
                                        std::vector<Problem>* all) {
    std::vector<Problem> found;
    MessageSet set = parse_messages(source, file, found);
    if (found.empty()) return set;
    // Replaces what the vector held. When there is no problem it is left untouched, so a caller
    // that uses one vector for several sources has to empty it itself.
    if (all) *all = found;
    return found.front();
}

Result<Bytes> compile_message_text(std::string_view text, const std::string& file) {
    auto lines = split_lines(text, file);
    if (!lines.ok()) return lines.problem();
    Bytes out;
    std::vector<SourcePlace> places;
    std::vector<Problem> problems;
    // The lines go straight to compile_lines, without the steps for a numbered message. Lines that
    // begin with # and blank lines at the end are therefore kept as text, and {wrap} is reported
    // as a problem.
    compile_lines(whole_lines(lines.value()), file, out, places, problems);
    if (!problems.empty()) return problems.front();
    return out;
}

Bytes message_set_file(const MessageSet& set) {
    Bytes out = message_file(set.messages);
    // message_file has already put a header at the front, and the kept one is written over those
    // five bytes. A file read with a header of its own gets it back this way.
    if (set.header) std::copy(set.header->begin(), set.header->end(), out.begin());
    return out;
}

Result<MessageSet> read_message_file(std::span<const std::uint8_t> bytes, const std::string& file) {
    if (bytes.size() < data_file_header_size)
        return file_problem(file, "too short for a message file: " + std::to_string(bytes.size()) +
                                      " bytes, less than the 5-byte header");
    const std::size_t body = bytes.size() - data_file_header_size;
    // The offset reported is that of the first byte beyond the limit, 5 + 8192 = 8197, counted
    // from the start of the file.
    if (body > message_body_limit)
        return byte_problem(
            file, long(data_file_header_size + message_body_limit),
            "the messages take " + std::to_string(body) + " bytes; the game reads only the first 8192");
    MessageSet set;
    if (!std::equal(kit_header.begin(), kit_header.end(), bytes.begin()))
        set.header = std::array<std::uint8_t, 5>{bytes[0], bytes[1], bytes[2], bytes[3], bytes[4]};

    Bytes current;
    // Each turn takes one whole code: the branches for colour and move step over their argument
    // bytes, which would otherwise be read as letters. `i` counts from the start of the file,
    // header included, so it serves as the offset in a problem.
    for (std::size_t i = data_file_header_size; i < bytes.size(); ++i) {
        const std::uint8_t b = bytes[i];
        const long at = long(i);
        const std::string which = "message " + std::to_string(set.messages.size() + 1);
        if (b == message_terminator) {
            if (set.messages.size() == std::size_t(max_messages))
                return byte_problem(file, at, "a 100th message: a file holds at most 99");
            set.messages.push_back(std::move(current));
            current.clear();
        } else if (b == code_colour && i + 1 < bytes.size() && bytes[i + 1] == message_terminator) {
            // Colour 15 to the printer, the end of the message to the search for the messages' starts.
            if (set.messages.size() == std::size_t(max_messages))
                return byte_problem(file, at + 1, "a 100th message: a file holds at most 99");
            // The 27 is stored alone, since the 127 after it is the terminator and terminators are
            // not kept in the set. message_lines turns a 27 at the very end back into {colour-byte
            // 127}.
            current.push_back(b);
            set.messages.push_back(std::move(current));
            current.clear();
            ++i;
        } else if (b == code_colour) {
            // The upper range stops at 126 here, because a colour byte of 127 was taken by the
            // branch above. That branch has to stay first, or such a message would be refused.
            const bool ok = i + 1 < bytes.size() &&
                            ((bytes[i + 1] >= colour_base_low && bytes[i + 1] < colour_base_low + 16) ||
                             (bytes[i + 1] >= colour_base_high && bytes[i + 1] < message_terminator));
            if (!ok)
                return byte_problem(file, at,
                                    which + ": a colour code without a colour byte 56-71 or 112-127");
            current.push_back(b);
            current.push_back(bytes[++i]);
        } else if (b == code_move) {
            // Both arguments must be present and in range: row 16, column 10 is stored as 31, 80,
            // 75. The length is tested first so that a code cut off by the end of the file is not
            // read past it.
            const bool ok = i + 2 < bytes.size() && bytes[i + 1] >= row_base &&
                            bytes[i + 1] < row_base + text_rows && bytes[i + 2] >= column_base &&
                            bytes[i + 2] < column_base + text_columns;
            if (!ok)
                return byte_problem(file, at,
                                    which + ": a move code without a row 64-88 and a column 65-104");
            current.insert(current.end(), {b, bytes[i + 1], bytes[i + 2]});
            i += 2;
        } else if (b == code_newline || is_glyph_byte(b)) {
            current.push_back(b);
        } else {
            return byte_problem(file, at,
                                which + ": byte " + std::to_string(b) + " has no glyph and is no code");
        }
    }
    // Bytes left over here had no terminator after them. A file that holds nothing but the header
    // passes and gives an empty set.
    if (!current.empty())
        return byte_problem(
            file, long(bytes.size()),
            "message " + std::to_string(set.messages.size() + 1) + " is not closed by the byte 127");
    return set;
}

namespace {

// One message as the source lines that parse back to its bytes.
std::vector<std::string> message_lines(const Bytes& message) {
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < message.size(); ++i) {
        const std::uint8_t b = message[i];
        // Taken afresh for each byte, because adding a line can move the strings and leave an
        // earlier reference invalid.
        std::string& line = lines.back();
        if (b == code_newline) {
            lines.emplace_back();
        } else if (b == code_colour && i + 1 == message.size()) {
            line += "{colour-byte 127}";  // its 127 is the terminator
        } else if (b == code_colour && i + 1 < message.size()) {
            const std::uint8_t a = message[++i];
            // Both spellings of a colour are kept apart so that the bytes come back the same: 70
            // prints as {colour 14}, 126 as {colour-byte 126}.
            if (a >= colour_base_low && a < colour_base_low + 16)
                line += "{colour " + std::to_string(a - colour_base_low) + "}";
            else
                line += "{colour-byte " + std::to_string(a) + "}";
        } else if (b == code_move && i + 2 < message.size()) {
            line += "{at " + std::to_string(message[i + 1] - row_base) + "," +
                    std::to_string(message[i + 2] - column_base) + "}";
            i += 2;
        } else if (const auto c = character_for_font_byte(b)) {
            append_utf8(line, *c);
        } else {
            line += "{code " + std::to_string(b) + "}";
        }
    }
    // What the parser would take for something else: a comment, a message number, the header line, or
    // trailing spaces that an editor may strip.
    for (std::string& line : lines) {
        // Just the first character is replaced, as these have a special meaning nowhere else in a
        // line: "# pier" becomes "{code 35} pier".
        if (!line.empty() && (line[0] == '#' || line[0] == '[' || line[0] == '%'))
            line.replace(0, 1, "{code " + std::to_string(int(std::uint8_t(line[0]))) + "}");
        // Done before the trailing lines are counted. A line of spaces now ends in markup, so
        // neither the count below nor the parser takes it for a blank one.
        if (!line.empty() && line.back() == ' ') line.replace(line.size() - 1, 1, "{code 32}");
    }
    // Trailing empty lines would be taken for the blank lines between messages: write their newlines
    // as markup on the last line that has text.
    std::size_t last = lines.size();
    while (last > 0 && lines[last - 1].empty()) --last;
    // For the text A and two newlines there are three lines, the last with text is the first, and
    // the two others become "A{nl}{nl}". For a lone newline no line has text. One line is kept all
    // the same, and the result is "{nl}".
    const std::size_t trailing = lines.size() - std::max<std::size_t>(last, 1);
    lines.resize(std::max<std::size_t>(last, 1));
    for (std::size_t k = 0; k < trailing; ++k) lines.back() += "{nl}";
    // An empty message prints nothing under its number, and the parser gives an empty message for
    // that.
    if (lines.size() == 1 && lines[0].empty()) lines.clear();
    return lines;
}

}  // namespace

// The names come from the argument, not from the set's own `names`. A caller that wants the names
// of a parsed source kept has to pass them in by number.
std::string print_message_source(const MessageSet& set, const std::map<int, std::string>& names) {
    std::string out =
        "# Messages: [N] begins message N. {colour N}, {at R,C}, {nl}, {code N}: the game's codes.\n";
    if (set.header) {
        out += "%header";
        for (const std::uint8_t b : *set.header) out += " " + std::to_string(b);
        out += "\n";
    }
    for (std::size_t n = 0; n < set.messages.size(); ++n) {
        const auto name = names.find(int(n + 1));
        // Every message gets its number, empty ones too, so the numbers do not depend on the gaps
        // being filled when the source is read again. The blank line before it is dropped by the
        // parser.
        out += "\n[" + std::to_string(n + 1) + (name == names.end() ? "" : " " + name->second) + "]\n";
        for (const std::string& line : message_lines(set.messages[n])) out += line + "\n";
    }
    return out;
}

}  // namespace morvantis::kit
