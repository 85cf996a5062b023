// The slot loader: an arbitrary slot file loaded in chapter 0 of the fixture comic, then played on.
//
// Input: the slot file's bytes (the first 340 of the input; a shorter input is a shorter slot file),
// then key bytes that follow a fixed walk through the loaded game. A refused slot must leave the story
// as it was; an accepted one must be exactly the stored bytes, and the game must play on from it
// wherever its values point. The kit's slot reader must accept exactly the slots the game accepts.
#include <cstring>
#include <vector>

#include "game/driver/main_loop.h"
#include "game/story/saved_games.h"
#include "kit/slot_text.h"
#include "support/fuzz_check.h"
#include "support/fuzz_game.h"
#include "support/fuzz_input.h"

using namespace morvantis;
using namespace morvantis::fuzz;

namespace {

// Space at the title, "c", slot 0, a key after the "done" message; then previous actor, next actor and
// continue twice, a save to slot 1 and a load from it.
std::vector<std::uint8_t> walk() {
    KeyWalk w;
    w.text(" c0 ");
    w.pick(22, 7).pick(19, 7).pick(20, 3).pick(20, 3).text("s1 c1 ").pick(20, 3);
    return w.bytes();
}

bool same_story(const StoryState& a, const StoryState& b) {
    return std::memcmp(encode_slot(a).data(), encode_slot(b).data(), slot_file_size) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const auto slot = in.bytes(slot_file_size);
    std::vector<std::uint8_t> keys = walk();
    const auto extra = in.rest();
    keys.insert(keys.end(), extra.begin(), extra.end());

    const auto decoded = decode_slot(slot);
    const auto report = kit::describe_slot(slot, "qavo0");
    FUZZ_CHECK(report.ok() == (slot.size() == slot_file_size));
    if (report.ok()) FUZZ_CHECK(report.value().accepted == decoded.has_value());

    const std::string& directory = fixture_directory();
    remove_slot_files(directory);
    write_file(directory + "/qavo0", slot);

    FuzzGame run(directory, keys);
    Game& g = *run.game;
    // At the fourth wait (the key after the "done" message of a load, or the disk-error prompt of a
    // refused slot) the story is the slot's or the one before it.
    int waits = 0;
    StoryState before;
    run.host.set_wait_observer([&] {
        ++waits;
        if (waits == 2) before = g.story;  // the wait for "c", in chapter 0 as it opened
        if (waits == 4) FUZZ_CHECK(same_story(g.story, decoded ? *decoded : before));
        check_invariants(g, false);
    });
    run.run([](Game& g) { run_game(g); });
    return 0;
}

// The fixture comic is written once, before the first input, so that no input is charged for it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fixture_directory();
    return 0;
}
