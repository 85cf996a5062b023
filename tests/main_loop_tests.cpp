// The main cycle from the program's start: hotspot dispatch, chapter entries and advances, loads that
// switch the chapter, and the way into the ending.
#include <gtest/gtest.h>

#include <cstring>

#include "game/driver/main_loop.h"
#include "game/record/game.h"
#include "game/story/chapter0_tables.h"
#include "game/story/saved_games.h"
#include "support/story_data.h"
#include "support/test_rig.h"

namespace morvantis {
namespace {

using testing::KeyPath;
using testing::StoryData;
namespace cells = testing::cells;

// A chapter with chapter 0's hotspots: actor 1 starts at scene 0 (message 12), which moves it to page 2
// and sets flag 40; scene 1 (message 13) moves it to page 3; image set 50 is picture 3 at (40,40).
StoryData small_chapter() {
    StoryData story;
    story.hotspots = chapter0_hotspots();
    story.actors[0].first_scene = 0;
    story.actors[1].first_scene = 10;
    story.scenes[0].alternatives[0] = {12, 0};
    story.scenes[0].set_flags[0] = 40;
    story.scenes[0].choice_pass_pages[0][0] = {1, 2};
    story.scenes[1].alternatives[0] = {13, 0};
    story.scenes[1].choice_pass_pages[0][0] = {1, 3};
    story.image_sets[0].count = 1;
    story.image_sets[0].pictures[0] = 3;
    story.image_sets[0].picture_x[0].set(40);
    story.image_sets[0].picture_y[0].set(40);
    return story;
}

void write_slot(const testing::TempDir& dir, char digit, const StoryState& state) {
    const auto bytes = encode_slot(state);
    dir.write(std::string("qavo") + digit, {bytes.begin(), bytes.end()});
}

class MainLoop : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::write_common_files(rig.data);
        testing::write_chapter_files(rig.data, 0);
    }
    // Runs the game from its start with Space at the title, then `keys`, until the keys run out.
    void play(const KeyPath& keys) {
        rig.host.push({32});
        keys.push_to(rig.host);
        const auto end = rig.run([](Game& game) { run_game(game); });
        ASSERT_TRUE(end.has_value());
        ASSERT_EQ(end->end, machine::RunEnd::keys_exhausted);
    }

    testing::TestRig rig;
    Game& g = *rig.game;
};

TEST_F(MainLoop, HotspotsActOnTheThreadsOfChapterZero) {
    KeyPath keys;
    keys.pick(cells::continue_story)  // nothing until an actor hotspot is used
        .pick(cells::next_actor)
        .pick(cells::actors_1_2)      // actors 1 and 2 start; 1 is current at scene 0
        .pick(cells::continue_story)  // scene 0 moves actor 1 to page 2
        .pick(cells::next_actor)      // actor 2, scene 14
        .pick(cells::continue_story)  // scene 14 sets flag 1 and moves actor 2 to page 2
        .pick(cells::previous_actor)  // actor 1, scene 1, which needs flag 1
        .pick(cells::continue_story)  // choices 40 and 41
        .pick(cells::next_choice)
        .pick(cells::confirm_choice);  // choice 1: actors 1-4 to page 3
    play(keys);

    EXPECT_EQ(g.story.actor_chosen, 1);
    EXPECT_EQ(g.story.current_actor, 1);
    EXPECT_EQ(g.story.flags[1], 1);
    for (int a = 0; a < 4; ++a) EXPECT_EQ(g.story.actors[a].page, 3) << "actor " << a + 1;
    EXPECT_EQ(g.story.actors[2].started, 0);
    // The page the choice led to (scene 2: message 10, picture 9 at (50,50)) is shown, not played.
    EXPECT_EQ(g.work.current_page, 3);
    EXPECT_EQ(g.work.current_scene, 2);
    EXPECT_EQ(g.work.last_picture, 9);
    EXPECT_EQ(g.work.last_picture_x, 50);
    EXPECT_EQ(testing::last_message_printed(g), 10);
    EXPECT_EQ(testing::area_colour(g, 2 * 48, 50, 32, 8), testing::picture_colour(9));
}

TEST_F(MainLoop, EveryConfirmationEndsWithTheChapterTest) {
    // Two threads at their end marker: one advance, wherever the pointer is.
    g.story.actors[2].page = page_end_marker;
    g.story.actors[4].page = page_end_marker;
    const StoryData chapter1 = small_chapter();
    testing::write_chapter_files(rig.data, 1, &chapter1);

    play(KeyPath().pick(cells::nowhere));

    EXPECT_EQ(g.story.chapter, 1);
    EXPECT_EQ(0, std::memcmp(&g.story.actors, &chapter1.actors, sizeof(ActorTable)));
    EXPECT_EQ(rig.machine.dos.files_opened().back(), "str1.dat");
}

TEST_F(MainLoop, AChoiceThatFinishesTheCurrentThreadAdvancesAtOnce) {
    SceneRecord& scene0 = g.tables.scenes[0];  // chapter 0's own tables, before the game starts
    scene0.alternatives[0] = {5, 0};
    scene0.set_flags[0] = 9;
    scene0.choice_messages[0] = 40;
    scene0.choice_pass_pages[0][0] = {1, page_end_marker};
    const StoryData chapter1 = small_chapter();
    testing::write_chapter_files(rig.data, 1, &chapter1);

    play(KeyPath().pick(cells::actors_1_2).pick(cells::continue_story).pick(cells::confirm_choice));

    EXPECT_EQ(g.story.chapter, 1);
    EXPECT_EQ(g.story.actor_chosen, 0);
    EXPECT_EQ(g.story.flags[9], 0);
    EXPECT_EQ(g.work.current_page, page_end_marker);  // kept until an actor hotspot of chapter 1
    // The last text printed is chapter 1's title: nothing was shown for the finished thread.
    EXPECT_EQ(testing::last_message_printed(g), 2);
}

TEST_F(MainLoop, ALoadFromAnotherChapterKeepsItsFlagsButNotItsActorChoice) {
    const StoryData chapter1 = small_chapter();
    testing::write_chapter_files(rig.data, 1, &chapter1);
    StoryState saved;
    saved.chapter = 1;
    saved.actor_chosen = 1;
    saved.current_actor = 1;
    saved.actors = chapter1.actors;
    saved.actors[0].started = 1;
    saved.actors[0].page = 1;
    saved.flags[3] = 1;
    write_slot(rig.data, '1', saved);

    KeyPath keys;
    keys.to(cells::continue_story)
        .text("c1 ")
        .press({13})                   // ends the wait that loaded: not acted on
        .press({13})                   // the continue hotspot waits for an actor hotspot
        .pick(cells::actors_1_2)       // actor 1 was started already: only actor 2 starts
        .pick(cells::continue_story);  // now scene 0 plays
    play(keys);

    EXPECT_EQ(g.story.chapter, 1);
    EXPECT_EQ(g.work.loaded_chapter_changed, 0);
    EXPECT_EQ(g.story.flags[3], 1);
    EXPECT_EQ(g.story.flags[40], 1);
    EXPECT_EQ(g.story.current_actor, 1);
    EXPECT_EQ(g.story.actors[0].page, 2);
    EXPECT_EQ(g.story.actors[1].started, 1);
    EXPECT_EQ(testing::last_message_printed(g), 12);
}

TEST_F(MainLoop, AGameSavedInAnOpenChoiceHasThePageFlagsButNotItsMoveAndPlaysThePageAgain) {
    SceneRecord& scene0 = g.tables.scenes[0];
    scene0.alternatives[0] = {5, 0};
    scene0.set_flags[0] = 9;
    scene0.choice_messages[0] = 40;
    scene0.choice_pass_pages[0][0] = {1, 2};

    KeyPath keys;
    keys.pick(cells::actors_1_2)
        .pick(cells::continue_story)   // scene 0: flag 9 set, its choice open
        .text("s1k")                   // saved inside the choice
        .pick(cells::confirm_choice)   // actor 1 moves on to page 2
        .text("c1k")                   // the save of this chapter comes back
        .pick(cells::continue_story);  // scene 0 again, waiting in its choice
    play(keys);

    const std::vector<std::uint8_t> slot = rig.data.read("qavo1");
    ASSERT_EQ(slot.size(), slot_file_size);
    EXPECT_EQ(slot[9], 1);
    EXPECT_EQ(slot[260 + 2], 1) << "actor 1's page as it was before the choice";
    EXPECT_EQ(g.story.actors[0].page, 1);
    EXPECT_EQ(g.story.flags[9], 1);
    EXPECT_EQ(g.work.current_scene, 0);
    EXPECT_EQ(testing::last_message_printed(g), 40);
}

TEST_F(MainLoop, TheChapterAfterFourIsSixAndTheGameEndsAfterNine) {
    for (const int chapter : {1, 6, 9}) {
        const StoryData story = small_chapter();
        testing::write_chapter_files(rig.data, chapter, &story);
    }
    testing::start_game(rig);

    struct Case {
        std::uint16_t from, to;
    };
    for (const Case c : {Case{4, 6}, Case{8, 9}, Case{0, 1}}) {
        g.story.chapter = c.from;
        g.story.actors = {};
        g.story.actors[19].page = page_end_marker;
        g.work.loaded_chapter_changed = 1;
        EXPECT_TRUE(check_chapter_complete(g));
        EXPECT_EQ(g.story.chapter, c.to);
        EXPECT_EQ(g.work.loaded_chapter_changed, 0);
        EXPECT_EQ(rig.machine.dos.files_opened().back(), "str" + std::to_string(c.to) + ".dat");
        EXPECT_FALSE(check_chapter_complete(g)) << "the new chapter's actors have no end marker";
    }
}

TEST_F(MainLoop, AtChapterNineTheNextConfirmationShowsTheFinalPicture) {
    const StoryData chapter9 = small_chapter();
    testing::write_chapter_files(rig.data, 9, &chapter9);
    StoryState saved;
    saved.chapter = 9;
    write_slot(rig.data, '2', saved);
    rig.host.push({32});
    KeyPath().text("c2 ").press({13, 13}).text("x").press({13, 27, 'y'}).push_to(rig.host);

    const auto end = rig.run([](Game& game) { run_game(game); });

    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->end, machine::RunEnd::ending);
    EXPECT_EQ(end->exit_status, 0);
    EXPECT_EQ(rig.host.keys.size(), 1u);  // only Esc ends the ending
    EXPECT_EQ(rig.machine.ega.mode(), machine::VideoMode::text_80x25);
    EXPECT_FALSE(g.music.installed);
    EXPECT_EQ(g.story.chapter, 1);
    EXPECT_EQ(rig.machine.dos.files_opened().back(), "final1.bin");
    EXPECT_EQ(g.work.last_picture, 50);
    // The final picture at (8,8) over the restored frame, which replaced image set 50; no pointer.
    EXPECT_EQ(testing::area_colour(g, 16, 8, 64, 16), testing::final_screen_colour);
    EXPECT_EQ(testing::area_colour(g, 80, 40, 32, 8), testing::frame_colour);
    EXPECT_EQ(g.pointer.visible, 0);
}

}  // namespace
}  // namespace morvantis
