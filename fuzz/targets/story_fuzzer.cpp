// The story engine driven by arbitrary story tables and an arbitrary key byte stream.
//
// Input: the number of key bytes (16-bit), the key bytes, then the chapter's tables as a story file
// holds them (actors, image sets, hotspots, scenes; 8,164 bytes). A shorter table part fills the
// tables as far as it goes and chapter 0's built-in tables keep the rest, as a short story file would.
// The whole game runs on the fixture comic's files with those tables in place of chapter 0's: hotspots,
// scenes, choices, image sets, portraits, saves and loads, and the chapters after it.
#include <cstring>

#include "game/driver/main_loop.h"
#include "support/fuzz_game.h"
#include "support/fuzz_input.h"

using namespace morvantis;
using namespace morvantis::fuzz;

namespace {

void fill(std::span<std::uint8_t> table, FuzzInput& in) {
    const auto bytes = in.bytes(table.size());
    std::memcpy(table.data(), bytes.data(), bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const auto keys = in.bytes(in.word());
    const std::string& directory = fixture_directory();
    remove_slot_files(directory);

    FuzzGame run(directory, keys);
    Game& g = *run.game;
    fill(record_bytes(g.story.actors), in);
    fill(record_bytes(g.tables.image_sets), in);
    fill(record_bytes(g.tables.hotspots), in);
    fill(record_bytes(g.tables.scenes), in);

    run.host.set_wait_observer([&g] { check_invariants(g, true); });
    run.run([](Game& g) { run_game(g); });
    return 0;
}

// The fixture comic is written once, before the first input, so that no input is charged for it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fixture_directory();
    return 0;
}
