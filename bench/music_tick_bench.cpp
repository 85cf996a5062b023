// One user timer tick with the music player installed and on, through the timer (its interrupt lock
// included), for the three kinds of tick a score gives: a held note, a new note, and the bounded
// worst case of a score with no note or pause at all.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "game/sound/music_player.h"
#include "machine/machine.h"
#include "memcpy_reference.h"

namespace morvantis {
namespace {

using bench::beside_memcpy;
using bench::memcpy_bytes;

void tick_bench(benchmark::State& state, std::vector<std::uint8_t> events, std::size_t score_bytes_per_tick) {
    machine::Machine machine(".", 600u * 1024u);
    auto player = std::make_unique<MusicPlayer>();
    std::copy(events.begin(), events.end(), player->score.begin());
    player->score_length = std::uint16_t(events.size());
    music_install(*player, machine);
    player->enabled = 1;
    beside_memcpy(state, score_bytes_per_tick, [&] { machine.timer.tick(); });
}

// Length 127, tempo 31: 99 of every 100 ticks only count down.
BENCHMARK_CAPTURE(tick_bench, held_note, {0x7F, 0xBF, 0xC1, 0xFF}, 1)->Name("music_tick/held_note");
// A new note every tick: the speaker silenced, one event read, the tone programmed.
BENCHMARK_CAPTURE(tick_bench, note_every_tick, {0xC1, 0xC5, 0xC8, 0xCC}, 1)
    ->Name("music_tick/note_every_tick");
BENCHMARK_CAPTURE(memcpy_bytes, one_byte, 1)->Name("memcpy/1");
// A bufferful of length events: the tick reads the whole score once and stops at its cap.
BENCHMARK_CAPTURE(tick_bench, no_note, std::vector<std::uint8_t>(music_score_size, 0x10), music_score_size)
    ->Name("music_tick/no_note_bounded");
BENCHMARK_CAPTURE(memcpy_bytes, score, music_score_size)->Name("memcpy/4608");

}  // namespace
}  // namespace morvantis
