#include "kit/message_source.h"

#include <algorithm>
#include <cstdlib>

#include "game/display/messages.h"
#include "kit/font_codes.h"
#include "kit/source_tokens.h"

namespace morvantis::kit {

namespace {

constexpr std::uint8_t colour_base_low = 56;    // "8": colour index 0
constexpr std::uint8_t colour_base_high = 112;  // the second spelling of index 0
constexpr std::uint8_t row_base = 64;
constexpr std::uint8_t column_base = 65;
constexpr int text_rows = 25;
constexpr int text_columns = 40;

const Bytes kit_header = bin_header('T');

bool blank(std::string_view line) {
    return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t'; });
}

bool name_character(char c, bool first) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           (!first && ((c >= '0' && c <= '9') || c == '-'));
}

// "[N]", "[N name]" or "[name]" alone on its line (a comment may follow). Number 0: the next one.
struct Header {
    long number = 0;
    std::string name;
};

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

std::string trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return std::string(s);
}

// The bytes of one markup (the text between the braces); nullopt with `error` set when it is not one.
std::optional<Bytes> markup_bytes(std::string_view inside, std::string& error) {
    const std::string content = trim(inside);
    const std::size_t space = content.find_first_of(" \t");
    const std::string word = content.substr(0, space);
    const std::string argument = space == std::string::npos ? std::string() : trim(content.substr(space));
    const auto number_in = [&](long min, long max, std::string_view what) -> std::optional<long> {
        const auto n = parse_number(argument);
        if (!n || *n < min || *n > max) {
            error = "{" + word + "} needs " + std::string(what) + " from " + std::to_string(min) + " to " +
                    std::to_string(max) + (argument.empty() ? "" : ", not " + argument);
            return std::nullopt;
        }
        return n;
    };
    if (word == "colour" || word == "color") {
        const auto n = number_in(0, 15, "a colour index");
        if (!n) return std::nullopt;
        return Bytes{code_colour, std::uint8_t(colour_base_low + *n)};
    }
    if (word == "colour-byte" || word == "color-byte") {
        // 127 also counts as the message's end when the game finds the messages' starts; it may only
        // close a message (parse_message_source checks that).
        const auto n = number_in(colour_base_high, message_terminator, "a colour byte");
        if (!n) return std::nullopt;
        return Bytes{code_colour, std::uint8_t(*n)};
    }
    if (word == "at") {
        const std::size_t comma = argument.find(',');
        const auto row = parse_number(trim(std::string_view(argument).substr(0, comma)));
        const auto column = comma == std::string::npos
                                ? std::nullopt
                                : parse_number(trim(std::string_view(argument).substr(comma + 1)));
        if (!row || !column || *row < 0 || *row >= text_rows || *column < 0 || *column >= text_columns) {
            error =
                "{at R,C} needs a row 0-24 and a column 0-39" + (argument.empty() ? "" : ", not " + argument);
            return std::nullopt;
        }
        return Bytes{code_move, std::uint8_t(row_base + *row), std::uint8_t(column_base + *column)};
    }
    if (word == "nl" || word == "newline") {
        if (!argument.empty()) {
            error = "{nl} takes no argument";
            return std::nullopt;
        }
        return Bytes{code_newline};
    }
    if (word == "code") {
        const auto n = number_in(first_glyph_byte, last_glyph_byte, "a font byte");
        if (!n) return std::nullopt;
        if (*n == message_terminator) {
            error = "{code 127} is the end of a message, not a glyph";
            return std::nullopt;
        }
        return Bytes{std::uint8_t(*n)};
    }
    if (word == "wrap") {
        error = "{wrap} fills a whole message: it stands first on the message's first line";
        return std::nullopt;
    }
    error = "unknown markup {" + content +
            "}; the markup is {colour N}, {at R,C}, {nl}, {code N}, {colour-byte B} and {wrap}";
    return std::nullopt;
}

std::string character_name(char32_t c) {
    static const char hex[] = "0123456789ABCDEF";
    std::string code = "U+";
    for (int shift = c > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4) code.push_back(hex[(c >> shift) & 15]);
    if (c < 32 || c == 127) return code;
    std::string shown = "'";
    append_utf8(shown, c);
    return shown + "' (" + code + ")";
}

// The plain character the font has for a typographic one that it has not.
std::optional<std::string_view> plain_for(char32_t c) {
    switch (c) {
        case U'\u2018':  // ‘
        case U'\u2019':  // ’
        case U'\u201A':
        case U'\u2032':
            return "'";
        case U'\u201C':  // “
        case U'\u201D':  // ”
        case U'\u201E':
        case U'\u2033':
            return "\"";
        case U'\u2010':
        case U'\u2011':
        case U'\u2012':
        case U'\u2013':  // –
        case U'\u2014':  // —
        case U'\u2212':
            return "-";
        case U'\u2026':  // …
            return "...";
        case U'\u00A0':  // no-break space
            return " ";
        default:
            return std::nullopt;
    }
}

// The code points of `text`: the column just after it, from column `first`.
int column_after(std::string_view text, int first) {
    for (const char ch : text)
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++first;
    return first;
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

// Appends the bytes of one piece, with the source place of each; every bad character or markup is a
// problem of its own, and the rest of the piece goes on.
void append_piece(const Piece& piece, const std::string& file, Bytes& out, std::vector<SourcePlace>& places,
                  std::vector<Problem>& problems) {
    const std::string_view line = piece.text;
    int column = piece.column;
    for (std::size_t i = 0; i < line.size(); ++column) {
        const Utf8Char c = *decode_utf8(line, i);
        if (c.code == '{') {
            const std::size_t close = line.find('}', i);
            if (close == std::string_view::npos) {
                problems.push_back(
                    source_problem(file, piece.line, column, "this { is not closed by } on its line"));
                return;
            }
            std::string error;
            const auto bytes = markup_bytes(line.substr(i + 1, close - i - 1), error);
            if (!bytes) {
                problems.push_back(source_problem(file, piece.line, column, error));
            } else {
                out.insert(out.end(), bytes->begin(), bytes->end());
                places.insert(places.end(), bytes->size(), SourcePlace{piece.line, column});
            }
            // The markup's characters, for the columns of what follows.
            column = column_after(line.substr(i + 1, close - i), column);
            i = close + 1;
            continue;
        }
        if (const auto b = font_byte_for(c.code)) {
            out.push_back(*b);
            places.push_back({piece.line, column});
        } else {
            std::string text = "the font has no glyph for " + character_name(c.code);
            if (const auto plain = plain_for(c.code)) text += "; write " + std::string(*plain) + " instead";
            problems.push_back(source_problem(file, piece.line, column, text));
        }
        i += std::size_t(c.length);
    }
}

// A message's lines as the game's bytes: the lines joined by newlines.
void compile_lines(const std::vector<PieceLine>& lines, const std::string& file, Bytes& out,
                   std::vector<SourcePlace>& places, std::vector<Problem>& problems) {
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (k > 0) {
            out.push_back(code_newline);
            places.push_back(lines[k].empty() ? SourcePlace{} : SourcePlace{lines[k][0].line, 1});
        }
        int after = 1;  // the column after the piece before, where a joining space stands
        int after_line = 0;
        for (const Piece& piece : lines[k]) {
            if (piece.space_before) {
                out.push_back(' ');
                places.push_back({after_line, after});
            }
            append_piece(piece, file, out, places, problems);
            after = column_after(piece.text, piece.column);
            after_line = piece.line;
        }
    }
}

std::vector<PieceLine> whole_lines(const std::vector<TextLine>& lines) {
    std::vector<PieceLine> pieces;
    for (const TextLine& line : lines) pieces.push_back({Piece{line.number, 1, line.text}});
    return pieces;
}

// The characters a word prints: its code points outside markup.
std::size_t printed_width(std::string_view word) {
    std::size_t width = 0;
    bool markup = false;
    for (const char ch : word) {
        if (ch == '{') markup = true;
        if (!markup && (static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++width;
        if (ch == '}') markup = false;
    }
    return width;
}

constexpr std::string_view wrap_markup = "{wrap}";

// A message that begins with {wrap}: its words, after the markup that leads its first line, filled into
// lines no wider than the text area from the message's column ({at R,C}; 10 without it) to column 38.
// A blank line keeps a paragraph break. Every word keeps its place in the source.
std::vector<PieceLine> wrap_lines(const std::vector<TextLine>& lines) {
    if (lines.empty() || lines[0].text.substr(0, wrap_markup.size()) != wrap_markup)
        return whole_lines(lines);
    const std::string_view after_wrap = lines[0].text.substr(wrap_markup.size());
    std::string_view first = after_wrap;
    int column = 10;
    while (!first.empty() && first[0] == '{' && first.find('}') != std::string_view::npos) {
        const std::string_view markup = first.substr(0, first.find('}') + 1);
        if (markup.substr(0, 4) == "{at ") {
            const std::size_t comma = markup.find(',');
            if (comma != std::string_view::npos)
                column = std::atoi(std::string(markup.substr(comma + 1)).c_str());
        }
        first.remove_prefix(markup.size());
    }
    const Piece lead{lines[0].number, int(wrap_markup.size()) + 1,
                     after_wrap.substr(0, after_wrap.size() - first.size())};
    const std::size_t width = std::size_t(std::max(1, 39 - column));
    std::vector<std::vector<Piece>> paragraphs(1);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::string_view whole = lines[k].text;
        std::string_view rest = k == 0 ? first : whole;
        if (k > 0 && blank(rest)) {
            if (!paragraphs.back().empty()) paragraphs.emplace_back();
            continue;
        }
        while (!rest.empty()) {
            const std::size_t start = rest.find_first_not_of(' ');
            if (start == std::string_view::npos) break;
            rest.remove_prefix(start);
            const std::size_t end = std::min(rest.find(' '), rest.size());
            const int at = column_after(whole.substr(0, std::size_t(rest.data() - whole.data())), 1);
            paragraphs.back().push_back({lines[k].number, at, rest.substr(0, end), true});
            rest.remove_prefix(end);
        }
    }
    std::vector<PieceLine> filled;
    for (const auto& paragraph : paragraphs) {
        PieceLine line;
        std::size_t used = 0;
        for (Piece word : paragraph) {
            const std::size_t w = printed_width(word.text);
            if (!line.empty() && used + 1 + w > width) {
                filled.push_back(std::move(line));
                line.clear();
                used = 0;
            }
            word.space_before = !line.empty();
            used += (line.empty() ? 0 : 1) + w;
            line.push_back(word);
        }
        if (!line.empty()) filled.push_back(std::move(line));
    }
    if (filled.empty()) filled.emplace_back();
    filled[0].insert(filled[0].begin(), lead);
    return filled;
}

void drop_trailing_blank_lines(std::vector<TextLine>& lines) {
    while (!lines.empty() && blank(lines.back().text)) lines.pop_back();
}

}  // namespace

namespace {

// A line that begins like a message number but is not one alone on its line: where it goes wrong.
std::optional<Problem> broken_header(const TextLine& line, const std::string& file) {
    const std::string_view text = line.text;
    if (text.size() < 2 || text[0] != '[' || text[1] < '0' || text[1] > '9') return std::nullopt;
    std::size_t digits = 1;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    // "[9 name]": a number and a name, told apart from "[9 name" and "[9 name] text" below.
    std::size_t named = digits;
    if (named < text.size() && text[named] == ' ')
        while (named + 1 < text.size() && name_character(text[named + 1], named == digits)) ++named;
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
    std::size_t body_size = 0;

    const auto finish = [&]() -> bool {
        if (current == 0) return true;
        drop_trailing_blank_lines(text);
        Bytes bytes;
        std::vector<SourcePlace> places;
        compile_lines(wrap_lines(text), file, bytes, places, found);
        // {colour-byte 127} gives colour 15 and the message goes on into the next one when printed,
        // but its 127 is the message's end: it is the terminator itself.
        for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
            if (bytes[i] == code_colour && bytes[i + 1] == message_terminator) {
                if (i + 2 != bytes.size()) {
                    found.push_back(source_problem(file, current_line, 1,
                                                   "message " + std::to_string(current) +
                                                       ": {colour-byte 127} ends its message (the game takes "
                                                       "the 127 as the end); nothing may follow it"));
                    return false;
                }
                bytes.pop_back();
                places.pop_back();
            }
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
        if (!line.text.empty() && line.text[0] == '#') continue;
        if (const auto header = header_of(line.text)) {
            if (!finish()) return set;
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
            continue;
        }
        if (current != 0) {
            text.push_back(line);
            continue;
        }
        if (line.text.substr(0, 7) == "%header") {
            TokenLine tokens{line.number, {}};
            auto split = tokenize(line.text.substr(7), file);
            if (split.ok() && !split.value().empty()) tokens = split.value()[0];
            std::array<std::uint8_t, 5> header{};
            for (std::size_t k = 0; k < header.size(); ++k) {
                if (k >= tokens.tokens.size()) {
                    found.push_back(source_problem(file, line.number, 1, "%header needs five byte values"));
                    return set;
                }
                const auto v = parse_number(tokens.tokens[k].text);
                if (!v || *v < 0 || *v > 255) {
                    found.push_back(
                        source_problem(file, line.number, tokens.tokens[k].column + 7,
                                       "a header byte is 0 to 255, not " + tokens.tokens[k].text));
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
    finish();
    return set;
}

}  // namespace

Result<MessageSet> parse_message_source(std::string_view source, const std::string& file,
                                        std::vector<Problem>* all) {
    std::vector<Problem> found;
    MessageSet set = parse_messages(source, file, found);
    if (found.empty()) return set;
    if (all) *all = found;
    return found.front();
}

Result<Bytes> compile_message_text(std::string_view text, const std::string& file) {
    auto lines = split_lines(text, file);
    if (!lines.ok()) return lines.problem();
    Bytes out;
    std::vector<SourcePlace> places;
    std::vector<Problem> problems;
    compile_lines(whole_lines(lines.value()), file, out, places, problems);
    if (!problems.empty()) return problems.front();
    return out;
}

Bytes message_set_file(const MessageSet& set) {
    Bytes out = message_file(set.messages);
    if (set.header) std::copy(set.header->begin(), set.header->end(), out.begin());
    return out;
}

Result<MessageSet> read_message_file(std::span<const std::uint8_t> bytes, const std::string& file) {
    if (bytes.size() < data_file_header_size)
        return file_problem(file, "too short for a message file: " + std::to_string(bytes.size()) +
                                      " bytes, less than the 5-byte header");
    const std::size_t body = bytes.size() - data_file_header_size;
    if (body > message_body_limit)
        return byte_problem(
            file, long(data_file_header_size + message_body_limit),
            "the messages take " + std::to_string(body) + " bytes; the game reads only the first 8192");
    MessageSet set;
    if (!std::equal(kit_header.begin(), kit_header.end(), bytes.begin()))
        set.header = std::array<std::uint8_t, 5>{bytes[0], bytes[1], bytes[2], bytes[3], bytes[4]};

    Bytes current;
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
            current.push_back(b);
            set.messages.push_back(std::move(current));
            current.clear();
            ++i;
        } else if (b == code_colour) {
            const bool ok = i + 1 < bytes.size() &&
                            ((bytes[i + 1] >= colour_base_low && bytes[i + 1] < colour_base_low + 16) ||
                             (bytes[i + 1] >= colour_base_high && bytes[i + 1] < message_terminator));
            if (!ok)
                return byte_problem(file, at,
                                    which + ": a colour code without a colour byte 56-71 or 112-127");
            current.push_back(b);
            current.push_back(bytes[++i]);
        } else if (b == code_move) {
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
        std::string& line = lines.back();
        if (b == code_newline) {
            lines.emplace_back();
        } else if (b == code_colour && i + 1 == message.size()) {
            line += "{colour-byte 127}";  // its 127 is the terminator
        } else if (b == code_colour && i + 1 < message.size()) {
            const std::uint8_t a = message[++i];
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
        if (!line.empty() && (line[0] == '#' || line[0] == '[' || line[0] == '%'))
            line.replace(0, 1, "{code " + std::to_string(int(std::uint8_t(line[0]))) + "}");
        if (!line.empty() && line.back() == ' ') line.replace(line.size() - 1, 1, "{code 32}");
    }
    // Trailing empty lines would be taken for the blank lines between messages: write their newlines
    // as markup on the last line that has text.
    std::size_t last = lines.size();
    while (last > 0 && lines[last - 1].empty()) --last;
    const std::size_t trailing = lines.size() - std::max<std::size_t>(last, 1);
    lines.resize(std::max<std::size_t>(last, 1));
    for (std::size_t k = 0; k < trailing; ++k) lines.back() += "{nl}";
    if (lines.size() == 1 && lines[0].empty()) lines.clear();
    return lines;
}

}  // namespace

std::string print_message_source(const MessageSet& set) {
    std::string out =
        "# Messages: [N] begins message N. {colour N}, {at R,C}, {nl}, {code N}: the game's codes.\n";
    if (set.header) {
        out += "%header";
        for (const std::uint8_t b : *set.header) out += " " + std::to_string(b);
        out += "\n";
    }
    for (std::size_t n = 0; n < set.messages.size(); ++n) {
        out += "\n[" + std::to_string(n + 1) + "]\n";
        for (const std::string& line : message_lines(set.messages[n])) out += line + "\n";
    }
    return out;
}

}  // namespace morvantis::kit
