// Restoring the chapter frame: the picture area of the four planes from the SceneBuffer to the screen.
#include <benchmark/benchmark.h>

#include "game/driver/new_game.h"
#include "game/record/display_state.h"
#include "game/record/game.h"
#include "game/screen/screen.h"
#include "machine/machine.h"
#include "memcpy_reference.h"

namespace morvantis {
namespace {

using bench::beside_memcpy;
using bench::memcpy_bytes;

constexpr std::size_t picture_area_bytes = 4 * picture_area_plane_block;

void copy_picture_area_bench(benchmark::State& state) {
    machine::Machine machine(".", 600u * 1024u);
    auto game = make_game(machine);
    set_graphics_mode(*game);
    for (std::size_t i = 0; i < game->screen.scene_buffer.size(); ++i)
        game->screen.scene_buffer[i] = std::uint8_t(i * 7);
    beside_memcpy(state, picture_area_bytes, [&] { copy_picture_area(*game); });
}
BENCHMARK(copy_picture_area_bench)->Name("copy_picture_area");
BENCHMARK_CAPTURE(memcpy_bytes, copy_picture_area, picture_area_bytes)->Name("memcpy/46080");

}  // namespace
}  // namespace morvantis
