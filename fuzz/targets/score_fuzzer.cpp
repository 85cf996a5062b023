// The score player, run for many ticks.
//
// Input: a control byte (the number of ticks per score), the first score file's length (16-bit), the
// first score file, then a second one loaded after it. Every tick must end, and the speaker may only
// ever sound a divisor of the note table. The first score must sound, tick by tick, exactly like the
// same bytes with an end marker put after the bytes that were read: the end of what arrived counts as
// an end marker.
#include <vector>

#include "game/sound/music_player.h"
#include "support/fuzz_check.h"
#include "support/fuzz_game.h"
#include "support/fuzz_input.h"

using namespace morvantis;
using namespace morvantis::fuzz;

namespace {

constexpr std::size_t header_bytes = 5;

std::vector<std::uint32_t> play(Game& g, int ticks) {
    std::vector<std::uint32_t> heard;
    heard.reserve(std::size_t(ticks));
    for (int t = 0; t < ticks; ++t) {
        g.machine.timer.tick();
        heard.push_back(g.machine.speaker.sounding_divisor());
        check_invariants(g, true);
    }
    return heard;
}

std::vector<std::uint32_t> play_file(const std::string& directory, std::span<const std::uint8_t> file,
                                     int ticks) {
    FuzzGame run(directory, {});
    Game& g = *run.game;
    write_file(directory + "/music0.bin", file);
    music_init(g);
    music_load(g);
    music_on(g);
    return play(g, ticks);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const int ticks = 16 + (in.byte() & 127);
    const auto first = in.bytes(in.word());
    const auto second = in.rest();
    const std::string& directory = scratch_directory();

    const std::vector<std::uint32_t> heard = play_file(directory, first, ticks);
    if (first.size() < header_bytes + music_score_size) {
        std::vector<std::uint8_t> ended(first.begin(), first.end());
        ended.resize(std::max(ended.size(), header_bytes));
        ended.push_back(0xFF);
        FUZZ_CHECK(play_file(directory, ended, ticks) == heard);
    }

    // A second score after the first: the player keeps its length, tempo and octave, and the first
    // score's tail stays in the buffer behind a shorter one.
    FuzzGame run(directory, {});
    Game& g = *run.game;
    write_file(directory + "/music0.bin", first);
    music_init(g);
    music_load(g);
    music_on(g);
    play(g, ticks / 2);
    music_off(g);
    FUZZ_CHECK(g.machine.speaker.sounding_divisor() == 0);
    write_file(directory + "/music0.bin", second);
    music_load(g);
    music_on(g);
    play(g, ticks);
    music_shutdown(g);
    FUZZ_CHECK(g.machine.speaker.sounding_divisor() == 0);
    return 0;
}
