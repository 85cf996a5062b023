// A page's text: print_message of a message that fills the whole text area (rows 18-23, columns
// 10-38: 174 glyphs), with the pointer up as it is while a page is shown, so the print hides and shows
// it once. Beside it a memcpy of the bytes the glyph cells hold in the four planes.
#include <benchmark/benchmark.h>

#include <string>

#include "game/driver/new_game.h"
#include "game/record/display_state.h"
#include "game/record/game.h"
#include "game/screen/pointer.h"
#include "game/screen/screen.h"
#include "game/screen/text.h"
#include "machine/machine.h"
#include "memcpy_reference.h"

namespace morvantis {
namespace {

using bench::beside_memcpy;
using bench::memcpy_bytes;

constexpr int text_rows = 6;
constexpr int text_columns = 29;
constexpr std::size_t glyph_cell_bytes = 4 * 8 * 2;  // four planes, 8 pixel rows of 2 bytes
constexpr std::size_t text_area_bytes = std::size_t(text_rows) * text_columns * glyph_cell_bytes;

// Code 31 to row 18, column 10; six lines of 29 letters, each line after the first begun by a newline.
std::string full_text_area_message() {
    std::string text = {char(31), char(64 + 18), char(65 + 10)};
    for (int row = 0; row < text_rows; ++row) {
        if (row > 0) text += char(13);
        for (int column = 0; column < text_columns; ++column) text += char('A' + (row * 7 + column) % 26);
    }
    text += char(127);
    return text;
}

void print_message_bench(benchmark::State& state) {
    machine::Machine machine(".", 600u * 1024u);
    auto game = make_game(machine);
    set_graphics_mode(*game);
    game->story.chapter = 3;
    const std::string message = full_text_area_message();
    std::copy(message.begin(), message.end(), game->messages.buffer.begin());
    game->messages.message_table[0] = 0;
    game->messages.messages_loaded = 1;
    pointer_init(*game);
    beside_memcpy(state, text_area_bytes, [&] { print_message(*game, 1); });
    if (game->text.row != 18 + text_rows - 1 || game->text.column != 10 + text_columns)
        state.SkipWithError("the message did not end where the full text area ends");
}
BENCHMARK(print_message_bench)->Name("print_message/full_text_area");
BENCHMARK_CAPTURE(memcpy_bytes, text_area, text_area_bytes)->Name("memcpy/11136");

}  // namespace
}  // namespace morvantis
