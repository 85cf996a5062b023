// Every single-bit flip of a slot file, loaded through the command reader and played on: a slot is
// taken whole when its values keep the story's limits and refused like a missing one otherwise.
#include <gtest/gtest.h>

#include <cstring>

#include "game/display/dithered_drawing.h"
#include "game/driver/command_reader.h"
#include "game/driver/new_game.h"
#include "game/record/game.h"
#include "game/screen/pointer.h"
#include "game/screen/screen.h"
#include "game/screen/text.h"
#include "game/story/chapter0_tables.h"
#include "game/story/saved_games.h"
#include "game/story/scene_progression.h"
#include "support/fixture_data.h"
#include "support/malformed_files.h"
#include "support/play_scene.h"
#include "support/test_rig.h"

namespace morvantis {
namespace {

using testing::play_current_scene;

using Slot = std::array<std::uint8_t, slot_file_size>;

// A state near the story's limits, so that single flips land on both sides of them.
StoryState near_the_limits() {
    StoryState s;
    s.actors = chapter0_actors();
    s.flags[3] = 1;
    s.actor_chosen = 1;
    s.current_actor = 1;
    s.actors[0] = ActorRecord{0, 1, 2, 0};      // scene 1
    s.actors[19] = ActorRecord{40, 1, 32, 0};   // scene 71, the last
    s.actors[18] = ActorRecord{200, 1, 99, 0};  // finished, far from the table
    s.actors[17] = ActorRecord{255, 0, 0, 0};   // nothing to show, far from the table
    return s;
}

// The limits as the story tables state them: a chapter the game plays, a current actor 0-20, and
// every page either none, the end marker, or a scene of the table.
bool keeps_the_limits(const Slot& bytes) {
    const int chapter = bytes[257] | (bytes[258] << 8);
    if (chapter > 9 || chapter == 5 || bytes[259] > 20) return false;
    for (int a = 0; a < 20; ++a) {
        const int first_scene = bytes[260 + 4 * a];
        const int page = bytes[262 + 4 * a];
        if (page != 0 && page != 99 && first_scene + page - 1 > 71) return false;
    }
    return true;
}

TEST(SlotBitFlips, EachFlipIsLoadedWholeOrRefusedAndTheGamePlaysOn) {
    testing::TestRig rig;
    std::string error;
    ASSERT_TRUE(testing::write_fixture_data(rig.data.path().string(), error)) << error;
    testing::PromptCountingHost host;
    rig.machine.host = &host;
    const Slot base = encode_slot(near_the_limits());
    const auto story_tables = testing::fixture_story_file();

    int accepted = 0;
    int switched = 0;
    for (std::size_t bit = 0; bit < 8 * slot_file_size; ++bit) {
        Slot flipped = base;
        flipped[bit / 8] = std::uint8_t(flipped[bit / 8] ^ (1u << (bit % 8)));
        testing::write_new_file(rig.data, "qavo0", testing::FileBytes(flipped.begin(), flipped.end()));

        // A fresh game in chapter 0, with the fixture's chapter-0 files in place.
        rig.game = make_game(rig.machine);
        Game& g = *rig.game;
        set_graphics_mode(g);
        load_dither_tables(g);
        pointer_init(g);
        g.story = near_the_limits();
        host.game = &g;
        host.prompt_waits = 0;
        host.keys.clear();
        // "c", the slot, a key for the prompt of a refused slot, a key after the "done" message, and the
        // Enter that ends the reader (an accepted slot takes one key less: "x" is no command).
        host.push({'c', '0', 'x', 'x', 13});
        const std::string what = "bit " + std::to_string(bit % 8) + " of byte " + std::to_string(bit / 8);

        ASSERT_FALSE(rig.run([](Game& game) { read_commands(game, 1); }).has_value()) << what;
        ASSERT_TRUE(host.keys.empty()) << what;

        const bool expected = keeps_the_limits(flipped);
        EXPECT_EQ(encode_slot(g.story), expected ? flipped : base) << what;
        EXPECT_EQ(host.prompt_waits, expected ? 0 : 1) << what;
        if (!expected) continue;
        ++accepted;
        if (g.story.chapter != 0) {
            // Another chapter opened with its own tables, the loaded actors kept.
            ++switched;
            EXPECT_EQ(g.work.loaded_chapter_changed, 1) << what;
            EXPECT_EQ(std::memcmp(&g.tables.hotspots, story_tables.data() + 220, sizeof(HotspotTable)), 0)
                << what;
        }

        // Play on from the loaded state: every actor's page, the previous and next actor, the hotspots.
        for (std::uint8_t a = 1; a <= actor_count; ++a) {
            g.story.current_actor = a;
            take_current_actor_page(g);
            rig.run([](Game& game) { play_current_scene(game); });
            select_previous_actor(g, a);
            select_next_actor(g, a);
        }
        for (std::uint16_t h = 7; h <= 12; ++h) start_hotspot_actors(g, h);
        EXPECT_LE(g.text.row, 24) << what;
    }
    // Flips of the flags, of the spare and started bytes and of most page bits keep the limits; the
    // chapter's low bits 1, 2, 4 and 8 open other chapters.
    EXPECT_GT(accepted, 2000);
    EXPECT_EQ(switched, 4);
}

}  // namespace
}  // namespace morvantis
