// A cell counts as written when printing changes it from either of two backgrounds (every bit set, every
// bit clear): a glyph cell always differs from one of them, a space included.
#include "kit/text_fit.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "game/display/messages.h"
#include "game/driver/new_game.h"
#include "game/record/game.h"
#include "game/record/rules.h"
#include "game/screen/registers.h"
#include "game/screen/text.h"
#include "machine/machine.h"

namespace morvantis::kit {

namespace {

// The grid covers 25 x 8 = 200 scan lines, and 40 columns of two bytes each make the 80 bytes of a
// scan line. cell_changed derives every address from these three numbers, so they must change
// together.
constexpr int screen_text_rows = 25;
constexpr int screen_text_columns = 40;
constexpr std::size_t bytes_per_row = 80;

bool in_area(const TextCell& c) {
    return c.first >= text_area_first_row && c.first <= text_area_last_row &&
           c.second >= text_area_first_column && c.second <= text_area_last_column;
}

// The ends of the message's codes and glyphs: where a prefix of it may be cut.
std::vector<std::size_t> cut_points(const Bytes& message) {
    std::vector<std::size_t> cuts;
    for (std::size_t i = 0; i < message.size();) {
        const std::uint8_t b = message[i];
        // A colour code carries one more byte and a move code two, so a glyph, a colour code and a
        // glyph give the cuts 1, 3 and 4. A code whose operands run past the end is cut at the
        // message's size.
        i += b == code_colour ? 2 : b == code_move ? 3 : 1;
        cuts.push_back(std::min(i, message.size()));
    }
    return cuts;
}

}  // namespace

TextPrinter::TextPrinter()
    : machine_(std::make_unique<machine::Machine>(".", 0)), game_(make_game(*machine_)) {}

TextPrinter::~TextPrinter() = default;

PrintedText TextPrinter::print(const Bytes& message, const TextState& before) {
    PrintedText printed;
    ChangedCells changed{};
    for (const std::uint8_t background : {std::uint8_t(0xFF), std::uint8_t(0x00)}) {
        Game& g = *game_;
        g.pointer.visible = 0;
        g.story.chapter =
            chapter_titles_digit;  // the chapter titles: printed without hiding the pointer first
        write_register_pair(g, machine::port_sequencer_index,
                            std::uint16_t((0x0F << 8) | machine::sequencer_map_mask));
        const std::vector<std::uint8_t> fill(machine::Ega::plane_bytes, background);
        g.machine.ega.write_block(0, fill.data(), fill.size());
        const std::size_t length = std::min(message.size(), g.messages.buffer.size() - 1);
        std::fill(g.messages.buffer.begin(), g.messages.buffer.end(), message_terminator);
        std::copy_n(message.begin(), length, g.messages.buffer.begin());
        scan_message_table(g.messages, std::uint16_t(length + 1));
        g.text = before;
        print_message(g, 1);
        printed.after = g.text;
        g.text.text_colour = before.text_colour;
        mark_changed_cells(background, changed);
    }
    // In the set's own order, each after the last: no search for a place.
    for (std::size_t i = 0; i < changed.size(); ++i)
        if (changed[i])
            printed.cells.emplace_hint(printed.cells.end(), int(i) / screen_text_columns,
                                       int(i) % screen_text_columns);
    return printed;
}

// The cells of the text grid (8 rows of 2 bytes each) where any plane no longer holds `background`.
// Most of the screen is as it was filled: a text row (its 8 pixel rows) that is so is passed over by one
// comparison, and in the others 8 bytes at a time.
void TextPrinter::mark_changed_cells(std::uint8_t background, ChangedCells& changed) const {
    constexpr std::size_t row_bytes = bytes_per_row * 8;
    constexpr std::size_t screen_bytes = row_bytes * screen_text_rows;
    static_assert(2 * screen_text_columns == bytes_per_row);
    static_assert(screen_bytes <= machine::Ega::plane_bytes &&
                  std::tuple_size_v<ChangedCells> == std::size_t(screen_text_rows * screen_text_columns));
    std::array<std::uint8_t, row_bytes> filled;
    filled.fill(background);
    const std::uint64_t filled_word = 0x0101010101010101u * background;
    for (int p = 0; p < machine::Ega::plane_count; ++p) {
        const std::uint8_t* plane = machine_->ega.plane(p).data();
        for (std::size_t row = 0; row < screen_bytes; row += row_bytes) {
            if (std::memcmp(plane + row, filled.data(), row_bytes) == 0) continue;
            bool* cells = changed.data() + row / row_bytes * screen_text_columns;
            for (std::size_t at = row; at < row + row_bytes; at += 8) {
                std::uint64_t word;
                std::memcpy(&word, plane + at, sizeof word);
                const std::uint64_t differs = word ^ filled_word;
                if (differs == 0) continue;
                // Four cells' bytes of one pixel row, two bytes each, whatever the word's byte order.
                const std::size_t cell = at % bytes_per_row / 2;
                for (std::size_t c = 0; c < 4; ++c) {
                    const std::uint8_t* pair = plane + at + 2 * c;
                    if (pair[0] != background || pair[1] != background) cells[cell + c] = true;
                }
            }
        }
    }
}

TextState text_area_start() {
    TextState s;
    s.row = s.text_line = text_area_first_row;
    s.column = s.text_margin = text_area_first_column;
    return s;
}

PrintedText print_message_text(const Bytes& message, const TextState& before) {
    return TextPrinter().print(message, before);
}

std::optional<TextOverflow> text_overflow(const Bytes& message, const TextState& before,
                                          const std::set<TextCell>& taken) {
    TextPrinter printer;
    return text_overflow(printer, message, before, taken);
}

std::optional<TextOverflow> text_overflow(TextPrinter& printer, const Bytes& message, const TextState& before,
                                          const std::set<TextCell>& taken) {
    const auto bad = [&](const std::set<TextCell>& cells) -> std::optional<TextCell> {
        for (const TextCell& c : cells)
            if (!in_area(c) || taken.count(c)) return c;
        return std::nullopt;
    };
    if (!bad(printer.print(message, before).cells)) return std::nullopt;
    // The shortest prefix that already goes wrong names the byte.
    const std::vector<std::size_t> cuts = cut_points(message);
    std::size_t low = 0, high = cuts.size() - 1;
    while (low < high) {
        const std::size_t mid = (low + high) / 2;
        if (bad(printer.print(Bytes(message.begin(), message.begin() + long(cuts[mid])), before).cells))
            high = mid;
        else
            low = mid + 1;
    }
    const Bytes prefix(message.begin(), message.begin() + long(cuts[low]));
    const PrintedText shorter =
        printer.print(Bytes(message.begin(), message.begin() + long(low == 0 ? 0 : cuts[low - 1])), before);
    TextOverflow overflow;
    overflow.byte = low == 0 ? 0 : cuts[low - 1];
    for (const TextCell& c : printer.print(prefix, before).cells)
        if (!shorter.cells.count(c) && (!in_area(c) || taken.count(c))) {
            overflow.cell = c;
            overflow.overwrites = in_area(c);
            break;
        }
    overflow.line = int(std::count(message.begin(), message.begin() + long(overflow.byte), code_newline));
    return overflow;
}

std::string describe_overflow(const TextOverflow& o) {
    const std::string where =
        "row " + std::to_string(o.cell.first) + ", column " + std::to_string(o.cell.second);
    if (o.overwrites) return "writes over its scene's text at " + where;
    return "runs out of the text area (rows " + std::to_string(text_area_first_row) + "-" +
           std::to_string(text_area_last_row) + ", columns " + std::to_string(text_area_first_column) + "-" +
           std::to_string(text_area_last_column) + ") at " + where;
}

std::vector<Problem> messages_off_the_text_area(const MessageSet& set, const std::string& file) {
    std::vector<Problem> found;
    TextPrinter printer;
    for (std::size_t n = 0; n < set.messages.size(); ++n) {
        const Bytes& message = set.messages[n];
        const auto overflow = text_overflow(printer, message, text_area_start());
        if (!overflow) continue;
        const std::string text = "message " + std::to_string(n + 1) + " " + describe_overflow(*overflow);
        const std::vector<SourcePlace>* places = n < set.places.size() ? &set.places[n] : nullptr;
        // A text written in a story source is told there.
        const auto own = set.files.find(int(n + 1));
        const std::string& at_file = own == set.files.end() ? file : own->second;
        if (places && !places->empty()) {
            const SourcePlace at = (*places)[std::min(overflow->byte, places->size() - 1)];
            found.push_back(source_problem(at_file, at.line, at.column, text));
        } else {
            found.push_back(file_problem(at_file, text));
        }
    }
    return found;
}

}  // namespace morvantis::kit
