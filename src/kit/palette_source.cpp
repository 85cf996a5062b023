/*
 * Turns the 64 palette bytes into editable text and back, and takes them from a file's raw bytes.
 * The parser walks the tokenized lines one at a time: a table heading sets the current table, and
 * the entries after it fill that table until the next heading. Completeness is checked only after
 * the last line, so the two tables and the entries inside them may come in either order. Parser
 * and printer share one layout: table times 32, plus twice the source colour, plus 0 or 1 for the
 * first or second screen colour.
 */
#include "kit/palette_source.h"

#include <optional>

#include "kit/source_tokens.h"

namespace morvantis::kit {

namespace {

// The position of a name is its EGA colour number, so the order must not change: colour_value
// returns the index it finds and ega_colour_name looks a name up by it.
constexpr std::array<std::string_view, 16> colour_names = {
    "black",     "blue",          "green",     "cyan",       "red",         "magenta",
    "brown",     "light-grey",    "dark-grey", "light-blue", "light-green", "light-cyan",
    "light-red", "light-magenta", "yellow",    "white"};
constexpr std::array<std::string_view, 2> table_names = {"first-table", "second-table"};

// Tries the names first and takes the token only on a match, so a number or an unknown word is
// still in place for expect_number to read or to report.
Result<std::uint8_t> colour_value(TokenCursor& cursor) {
    if (const Token* t = cursor.peek(); t != nullptr)
        for (std::size_t c = 0; c < colour_names.size(); ++c)
            if (t->text == colour_names[c] || (t->text == "light-gray" && c == 7) ||
                (t->text == "dark-gray" && c == 8)) {
                cursor.take();
                return std::uint8_t(c);
            }
    // The upper limit is 255 so that the high bits of a file byte survive: 19 is stored as 19,
    // though it names the same colour as 3.
    auto v = cursor.expect_number(0, 255, "a screen colour (0-15 or a colour name)");
    if (!v.ok()) return v.problem();
    return std::uint8_t(v.value());
}

}  // namespace

// The mask keeps the index inside the sixteen names for raw palette bytes too: 19 & 15 is 3, cyan.
std::string_view ega_colour_name(int colour) {
    return colour_names[std::size_t(colour & 15)];
}

Result<PaletteBytes> parse_palette_source(std::string_view source, const std::string& file) {
    auto lines = tokenize(source, file);
    if (!lines.ok()) return lines.problem();
    PaletteBytes palette{};
    std::array<std::array<int, 16>, 2> defined_on{};  // the line that gave each entry, 0 while none did
    // Uses 0 for a table not yet begun, as defined_on does; the line also serves as the place to
    // report a missing entry.
    std::array<int, 2> table_line{};
    int table = -1;
    // Starts at 1 so that a source without lines still has a position for the missing-table
    // problem.
    int last_line = 1;
    for (const TokenLine& line : lines.value()) {
        last_line = line.number;
        TokenCursor cursor(line, file);
        // The dereference relies on a tokenized line holding at least one token.
        const Token& first = *cursor.peek();
        if (first.text == table_names[0] || first.text == table_names[1]) {
            cursor.take();
            table = first.text == table_names[0] ? 0 : 1;
            if (table_line[std::size_t(table)] != 0)
                return cursor.problem_at(first, first.text + " again; it began on line " +
                                                    std::to_string(table_line[std::size_t(table)]));
            table_line[std::size_t(table)] = line.number;
            if (auto end = cursor.expect_end(); !end.ok()) return end.problem();
            continue;
        }
        if (table < 0) return cursor.problem_here("expected first-table or second-table before the entries");
        auto source_colour = cursor.expect_number(0, 15, "a source colour");
        if (!source_colour.ok()) return source_colour.problem();
        const auto s = std::size_t(source_colour.value());
        // Checked before the colours are read, so a repeated entry is reported as such even if its
        // colours are wrong as well.
        if (int earlier = defined_on[std::size_t(table)][s]; earlier != 0)
            return cursor.problem_at(first, "source colour " + std::to_string(s) +
                                                " is already given on line " + std::to_string(earlier));
        if (auto colon = cursor.expect(":"); !colon.ok()) return colon.problem();
        for (std::size_t k = 0; k < 2; ++k) {
            auto c = colour_value(cursor);
            if (!c.ok()) return c.problem();
            // For the second table, source colour 5, second screen colour: 1 * 32 + 2 * 5 + 1 =
            // 43.
            palette[std::size_t(table) * 32 + 2 * s + k] = c.value();
        }
        if (auto end = cursor.expect_end(); !end.ok()) return end.problem();
        defined_on[std::size_t(table)][s] = line.number;
    }
    // A missing table is reported at the last line read, a missing entry at its table's heading.
    for (std::size_t t = 0; t < 2; ++t) {
        if (table_line[t] == 0)
            return source_problem(file, last_line, 1, "the palette has no " + std::string(table_names[t]));
        for (std::size_t s = 0; s < 16; ++s)
            if (defined_on[t][s] == 0)
                return source_problem(
                    file, table_line[t], 1,
                    std::string(table_names[t]) + " gives no colours for source colour " + std::to_string(s));
    }
    return palette;
}

Result<PaletteBytes> read_palette_file(std::span<const std::uint8_t> bytes, const std::string& file) {
    // The reported offset is where the file departs from 64 bytes: 40 for a 40-byte file, 64 for a
    // 70-byte one.
    if (bytes.size() != palette_file_bytes)
        return byte_problem(
            file, long(std::min(bytes.size(), palette_file_bytes)),
            "Palette.dat holds 64 bytes, this file " + std::to_string(bytes.size()) +
                (bytes.size() < palette_file_bytes ? " (the game keeps built-in colours for the rest)"
                                                   : " (the game reads only the first 64)"));
    PaletteBytes palette{};
    std::copy(bytes.begin(), bytes.end(), palette.begin());
    return palette;
}

std::string print_palette_source(const PaletteBytes& palette) {
    std::string out =
        "# Palette.dat: each source colour is drawn as a checkerboard of its two screen colours.\n";
    for (std::size_t t = 0; t < 2; ++t) {
        out += std::string(t == 0 ? "\n" : "\n") + std::string(table_names[t]) +
               (t == 0 ? "    # chapters 0, 3, 6, 8, 9\n"
                       : "    # chapters 1, 2, 4, 7, the title and the ending\n");
        for (std::size_t s = 0; s < 16; ++s) {
            // The bytes are printed as numbers, since a name would lose the bits above the low
            // four.
            const std::uint8_t a = palette[t * 32 + 2 * s];
            const std::uint8_t b = palette[t * 32 + 2 * s + 1];
            std::string entry = "  " + std::string(s < 10 ? " " : "") + std::to_string(s) + ": " +
                                std::to_string(a) + " " + std::to_string(b);
            // The longest entry, such as two spaces and 10: 255 255, has 13 characters, so padding
            // to 14 leaves a space before the comment sign.
            entry.resize(std::max<std::size_t>(entry.size(), 14), ' ');
            out += entry + "# " + std::string(ega_colour_name(a)) + ", " + std::string(ega_colour_name(b)) +
                   "\n";
        }
    }
    return out;
}

}  // namespace morvantis::kit
