// One pointer step, as a cursor key gives it: the pointer erased from its cell (64 bytes written), the
// cell beside saved (64 bytes read) and the pointer drawn there (64 bytes written). The steps go right
// and left in turn across the middle of the screen (the two cells written as one, row by row), or down
// and up in turn (one after the other). Beside it a memcpy of the 128 bytes written.
#include <benchmark/benchmark.h>

#include "game/driver/new_game.h"
#include "game/record/game.h"
#include "game/screen/pointer.h"
#include "game/screen/screen.h"
#include "machine/machine.h"
#include "memcpy_reference.h"

namespace morvantis {
namespace {

using bench::beside_memcpy;
using bench::memcpy_bytes;

constexpr std::uint16_t step_right = 0x0102;
constexpr std::uint16_t step_left = 0x0100;
constexpr std::uint16_t step_down = 0x0201;
constexpr std::uint16_t step_up = 0x0001;
constexpr std::size_t step_bytes_written = 2 * 64;

// Steps between cells (20, 12) and (21, 12), or (20, 12) and (20, 13) when `down`.
void pointer_steps(benchmark::State& state, bool down) {
    machine::Machine machine(".", 600u * 1024u);
    auto game = make_game(machine);
    set_graphics_mode(*game);
    pointer_init(*game);
    for (int i = 0; i < 11; ++i) pointer_move(*game, step_down);
    for (int i = 0; i < 19; ++i) pointer_move(*game, step_right);
    bool forth = true;
    beside_memcpy(state, step_bytes_written, [&] {
        pointer_move(*game, down ? (forth ? step_down : step_up) : (forth ? step_right : step_left));
        forth = !forth;
    });
    const bool between =
        down ? game->pointer.column == 20 && (game->pointer.row == 12 || game->pointer.row == 13)
             : game->pointer.row == 12 && (game->pointer.column == 20 || game->pointer.column == 21);
    if (!between) state.SkipWithError("the pointer did not step between its two cells");
}
void pointer_step_bench(benchmark::State& state) {
    pointer_steps(state, false);
}
void pointer_step_down_bench(benchmark::State& state) {
    pointer_steps(state, true);
}
BENCHMARK(pointer_step_bench)->Name("pointer_move/one_cell");
BENCHMARK(pointer_step_down_bench)->Name("pointer_move/one_cell_down");
BENCHMARK_CAPTURE(memcpy_bytes, pointer_step, step_bytes_written)->Name("memcpy/128");

}  // namespace
}  // namespace morvantis
