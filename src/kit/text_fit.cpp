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
        add_changed_cells(background, printed.cells);
    }
    return printed;
}

// The cells of the text grid (8 rows of 2 bytes each) where any plane no longer holds `background`.
// The planes are compared 8 bytes at a time: most of the screen is as it was filled.
void TextPrinter::add_changed_cells(std::uint8_t background, std::set<TextCell>& cells) const {
    constexpr std::size_t screen_bytes = bytes_per_row * 8 * screen_text_rows;
    static_assert(screen_bytes % 8 == 0 && 2 * screen_text_columns == bytes_per_row);
    const std::uint64_t filled = 0x0101010101010101u * background;
    for (int p = 0; p < machine::Ega::plane_count; ++p) {
        const std::uint8_t* plane = machine_->ega.plane(p).data();
        for (std::size_t at = 0; at < screen_bytes; at += 8) {
            std::uint64_t word;
            std::memcpy(&word, plane + at, sizeof word);
            if (word == filled) continue;
            for (std::size_t k = at; k < at + 8; ++k)
                if (plane[k] != background)
                    cells.insert({int(k / bytes_per_row / 8), int(k % bytes_per_row / 2)});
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
