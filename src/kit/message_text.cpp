/*
 * Compiles the lines of one message into the game's bytes and records for each byte the source
 * character it came from. The lines are first cut into pieces, either whole lines or, after
 * {wrap}, single words filled into new lines. The pieces are then translated character by
 * character and joined with spaces and newlines. Bytes and places grow and shrink together, so the
 * same index serves both. A problem is added to a list and the work goes on where it can, so
 * output counts just when no problem was added.
 */
#include "kit/message_text.h"

#include <cstdlib>

#include "common/quote_input.h"
#include "game/display/messages.h"
#include "kit/font_codes.h"

namespace morvantis::kit::message_text {

namespace {

std::string trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    // A copy and not a view, because callers pass in temporary strings that are gone after the
    // call.
    return std::string(s);
}

// The bytes of one markup (the text between the braces); nullopt with `error` set when it is not one.
std::optional<Bytes> markup_bytes(std::string_view inside, std::string& error) {
    const std::string content = trim(inside);
    const std::size_t space = content.find_first_of(" \t");
    const std::string word = content.substr(0, space);
    const std::string argument = space == std::string::npos ? std::string() : trim(content.substr(space));
    // Checks the argument that the enclosing call has split off, and on failure writes the error
    // with the word as the author spelled it, so {color 20} is reported as {color}.
    const auto number_in = [&](long min, long max, std::string_view what) -> std::optional<long> {
        const auto n = parse_number(argument);
        if (!n || *n < min || *n > max) {
            error = "{" + word + "} needs " + std::string(what) + " from " + std::to_string(min) + " to " +
                    std::to_string(max) + (argument.empty() ? "" : ", not " + quote_input(argument));
            return std::nullopt;
        }
        return n;
    };
    if (word == "colour" || word == "color") {
        const auto n = number_in(0, 15, "a colour index");
        if (!n) return std::nullopt;
        // {colour 14} becomes 27 and 56 + 14 = 70.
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
        // Without a comma the whole argument is tried as the row and the column stays unset, so
        // {at 5} ends in the error below.
        const auto row = parse_number(trim(std::string_view(argument).substr(0, comma)));
        const auto column = comma == std::string::npos
                                ? std::nullopt
                                : parse_number(trim(std::string_view(argument).substr(comma + 1)));
        if (!row || !column || *row < 0 || *row >= text_rows || *column < 0 || *column >= text_columns) {
            error = "{at R,C} needs a row 0-24 and a column 0-39" +
                    (argument.empty() ? "" : ", not " + quote_input(argument));
            return std::nullopt;
        }
        // {at 16,10} becomes 31, 64 + 16 = 80 and 65 + 10 = 75.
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
        // A 127 in the middle of the bytes would split the message in two and shift the number of
        // every message after it.
        if (*n == message_terminator) {
            error = "{code 127} is the end of a message, not a glyph";
            return std::nullopt;
        }
        return Bytes{std::uint8_t(*n)};
    }
    // wrap_lines takes off a {wrap} at the very start of a message, so one that arrives here
    // stands somewhere else or in text that is not wrapped.
    if (word == "wrap") {
        error = "{wrap} fills a whole message: it stands first on the message's first line";
        return std::nullopt;
    }
    error = "unknown markup {" + quote_input(content) +
            "}; the markup is {colour N}, {at R,C}, {nl}, {code N}, {colour-byte B} and {wrap}";
    return std::nullopt;
}

std::string character_name(char32_t c) {
    static const char hex[] = "0123456789ABCDEF";
    std::string code = "U+";
    // Four digits up to U+FFFF, six above it: the shift starts at 12 or at 20 and falls by 4 for
    // each digit.
    for (int shift = c > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4) code.push_back(hex[(c >> shift) & 15]);
    if (c < 32 || c == 127) return code;
    std::string shown = "'";
    append_utf8(shown, c);
    return shown + "' (" + code + ")";
}

// The plain character the font has for a typographic one that it has not.
std::optional<std::string_view> plain_for(char32_t c) {
    // The answer is used as advice in the problem's text. Nothing is replaced in the message, so
    // the author has to change the source.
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
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so é moves the
    // column by one although it takes two bytes.
    for (const char ch : text)
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++first;
    return first;
}

// Appends the bytes of one piece, with the source place of each; every bad character or markup is a
// problem of its own, and the rest of the piece goes on.
void append_piece(const Piece& piece, const std::string& file, Bytes& out, std::vector<SourcePlace>& places,
                  std::vector<Problem>& problems) {
    const std::string_view line = piece.text;
    int column = piece.column;
    for (std::size_t i = 0; i < line.size(); ++column) {
        // The result is used without a test, so the piece has to be valid UTF-8 and may not be cut
        // inside a character.
        const Utf8Char c = *decode_utf8(line, i);
        if (c.code == '{') {
            const std::size_t close = line.find('}', i);
            // Where the markup was meant to end is unknown, so the rest of the piece is given up.
            // The pieces after it are still compiled.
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
                // All bytes of one markup get the place of its opening brace, so a problem with
                // any of them points there.
                places.insert(places.end(), bytes->size(), SourcePlace{piece.line, column});
            }
            // The markup's characters, for the columns of what follows.
            column = column_after(line.substr(i + 1, close - i), column);
            // The column has moved over the text inside and the closing brace, and the loop's own
            // step adds the opening one: {nl} at column 5 gives 8 here and 9 for the next
            // character.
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

}  // namespace

// A message's lines as the game's bytes: the lines joined by newlines.
void compile_lines(const std::vector<PieceLine>& lines, const std::string& file, Bytes& out,
                   std::vector<SourcePlace>& places, std::vector<Problem>& problems) {
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (k > 0) {
            out.push_back(code_newline);
            // A newline is placed at the start of the line it leads to. A line without pieces has
            // no source line to name, so its newline gets the empty place.
            places.push_back(lines[k].empty() ? SourcePlace{} : SourcePlace{lines[k][0].line, 1});
        }
        int after = 1;  // the column after the piece before, where a joining space stands
        int after_line = 0;
        for (const Piece& piece : lines[k]) {
            // The joining space gets the column just after the word before it. When the two words
            // come from different source lines, that is the end of the earlier line.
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

// An empty line still gives a piece with empty text, so its newline has a place. `first_column` is
// the column where the text begins, more than 1 for a text that is indented in its source.
std::vector<PieceLine> whole_lines(const std::vector<TextLine>& lines, int first_column) {
    std::vector<PieceLine> pieces;
    for (const TextLine& line : lines) pieces.push_back({Piece{line.number, first_column, line.text}});
    return pieces;
}

// The characters a word prints: its code points outside markup.
std::size_t printed_width(std::string_view word) {
    std::size_t width = 0;
    bool markup = false;
    // The order of the three tests matters: { switches counting off before it would be counted and
    // } switches it on after, so neither brace adds to the width.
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
std::vector<PieceLine> wrap_lines(const std::vector<TextLine>& lines, int first_column) {
    // {wrap} has to be the very first characters. After a leading space the message is compiled
    // line by line, and the markup itself is then reported.
    if (lines.empty() || lines[0].text.substr(0, wrap_markup.size()) != wrap_markup)
        return whole_lines(lines, first_column);
    const std::string_view after_wrap = lines[0].text.substr(wrap_markup.size());
    std::string_view first = after_wrap;
    int column = 10;
    // Steps over the markup before the first word to find the column. With several {at R,C} the
    // last one decides. The values are not checked here: the same markup is compiled later, and a
    // bad one is reported then.
    while (!first.empty() && first[0] == '{' && first.find('}') != std::string_view::npos) {
        const std::string_view markup = first.substr(0, first.find('}') + 1);
        if (markup.substr(0, 4) == "{at ") {
            const std::size_t comma = markup.find(',');
            if (comma != std::string_view::npos)
                column = std::atoi(std::string(markup.substr(comma + 1)).c_str());
        }
        first.remove_prefix(markup.size());
    }
    // The leading markup is kept as one piece, without {wrap}, and its column counts the six
    // characters of {wrap} so that problems in it point to the right place.
    const Piece lead{lines[0].number, first_column + int(wrap_markup.size()),
                     after_wrap.substr(0, after_wrap.size() - first.size())};
    // From column 10 to column 38 there are 39 - 10 = 29 places. The lower bound of 1 keeps a
    // column of 39 or more from giving zero or a negative number, which would turn into a huge
    // unsigned width.
    const std::size_t width = std::size_t(std::max(1, 39 - column));
    std::vector<std::vector<Piece>> paragraphs(1);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::string_view whole = lines[k].text;
        std::string_view rest = k == 0 ? first : whole;
        // Several blank lines in a row make one break, because a new paragraph is opened just when
        // the last one has words.
        if (k > 0 && blank(rest)) {
            if (!paragraphs.back().empty()) paragraphs.emplace_back();
            continue;
        }
        while (!rest.empty()) {
            const std::size_t start = rest.find_first_not_of(' ');
            if (start == std::string_view::npos) break;
            rest.remove_prefix(start);
            const std::size_t end = std::min(rest.find(' '), rest.size());
            // `rest` is a view into `whole`, so the distance between their starts is the text
            // before the word. On the first line that includes {wrap} and the leading markup.
            const int at =
                column_after(whole.substr(0, std::size_t(rest.data() - whole.data())), first_column);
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
            // The 1 is the space that would join the word. With a width of 29 and 24 used, a word
            // of 4 fits exactly and a word of 5 starts a new line. A word wider than the whole
            // line is not cut: it gets a line to itself.
            if (!line.empty() && used + 1 + w > width) {
                filled.push_back(std::move(line));
                line.clear();
                used = 0;
            }
            // The first word of a line takes no space, since a newline or the leading markup
            // stands before it.
            word.space_before = !line.empty();
            used += (line.empty() ? 0 : 1) + w;
            line.push_back(word);
        }
        if (!line.empty()) filled.push_back(std::move(line));
    }
    // A message of markup alone has no words, and the leading markup still needs a line to stand
    // on.
    if (filled.empty()) filled.emplace_back();
    // Added after the filling, so the markup takes no width and does not count as a word before
    // the first one.
    filled[0].insert(filled[0].begin(), lead);
    return filled;
}

// `bytes` and `places` have to be empty on entry, since the check at the end takes the size of
// `bytes` as the end of this message. False is returned for a misplaced {colour-byte 127} alone.
// Other problems are added to `found` and the result is still true, so the caller has to look at
// `found` too.
bool compile_message(const std::vector<TextLine>& text, int first_column, const std::string& file,
                     long number, SourcePlace at, Bytes& bytes, std::vector<SourcePlace>& places,
                     std::vector<Problem>& found) {
    compile_lines(wrap_lines(text, first_column), file, bytes, places, found);
    // {colour-byte 127} gives colour 15 and the message goes on into the next one when printed, but its
    // 127 is the message's end: it is the terminator itself.
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == code_colour && bytes[i + 1] == message_terminator) {
            // "Hi{colour-byte 127}" gives 72, 105, 27, 127. The pair is found at index 2, and 2 +
            // 2 is the size, so it ends the message as it must. One more character after it would
            // make the sizes differ.
            if (i + 2 != bytes.size()) {
                found.push_back(source_problem(file, at.line, at.column,
                                               "message " + std::to_string(number) +
                                                   ": {colour-byte 127} ends its message (the game takes "
                                                   "the 127 as the end); nothing may follow it"));
                return false;
            }
            // The 127 is taken off because a terminator is added to every message when the file is
            // written, and that one then serves as the colour's argument. Its place goes with it
            // to keep both lists the same length.
            bytes.pop_back();
            places.pop_back();
        }
    return true;
}

}  // namespace morvantis::kit::message_text
