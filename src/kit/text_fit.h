#pragma once
// Where a message's text lands on the screen, found by the engine's own text printer on a model PC: the
// cells it writes, from a given text cursor. The story's texts belong in the text area (the game's
// text_area_* cells, what clear_text_area clears); a choice's text follows its scene's text in the same
// flow and must not write over it.
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/record/display_state.h"
#include "kit/data_file_writers.h"
#include "kit/message_source.h"

namespace morvantis {
struct Game;
namespace machine {
class Machine;
}
}  // namespace morvantis

namespace morvantis::kit {

using TextCell = std::pair<int, int>;  // row, column

struct PrintedText {
    std::set<TextCell> cells;
    TextState after;
};

// The text cursor a message starts from when nothing before it moved it: the text area's first cell.
TextState text_area_start();

// A model PC that prints messages with the engine's printer. Each printing starts from a screen of its
// own, so one printer serves any number of messages; it is not for two threads at once.
class TextPrinter final {
  public:
    TextPrinter();
    ~TextPrinter();
    TextPrinter(const TextPrinter&) = delete;
    TextPrinter& operator=(const TextPrinter&) = delete;

    PrintedText print(const Bytes& message, const TextState& before);

  private:
    // The screen's text cells, row after row: whether a printing changed each.
    using ChangedCells = std::array<bool, 25 * 40>;
    void mark_changed_cells(std::uint8_t background, ChangedCells& changed) const;

    std::unique_ptr<machine::Machine> machine_;
    std::unique_ptr<Game> game_;
};

// Each of these without a printer makes one of its own.
PrintedText print_message_text(const Bytes& message, const TextState& before);

struct TextOverflow {
    std::size_t byte = 0;     // of the message: the first whose printing leaves the area or overwrites
    TextCell cell;            // where that lands
    int line = 0;             // the message's text line it is on, from 0 (the newlines before it)
    bool overwrites = false;  // it writes over the text before it rather than leaving the area
};

// The first byte of `message`, printed from `before`, that writes outside the text area or over a cell
// of `taken`; nothing when it all fits.
std::optional<TextOverflow> text_overflow(const Bytes& message, const TextState& before,
                                          const std::set<TextCell>& taken = {});
std::optional<TextOverflow> text_overflow(TextPrinter& printer, const Bytes& message, const TextState& before,
                                          const std::set<TextCell>& taken = {});

// "runs out of the text area at row 24, column 12" or "writes over its scene's text at row 20, column 10".
std::string describe_overflow(const TextOverflow& overflow);

// Every message of the set printed alone from text_area_start(), as problems at the source character of
// the byte that goes wrong (a set read from a data file has no places: the file alone).
std::vector<Problem> messages_off_the_text_area(const MessageSet& set, const std::string& file);

}  // namespace morvantis::kit
