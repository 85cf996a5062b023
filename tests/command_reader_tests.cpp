// The command reader on a started game of chapter 0: pointer keys, the music toggle, the quit prompt,
// save and load, and the byte-by-byte matching it keeps.
#include <gtest/gtest.h>

#include <cstring>

#include "game/driver/command_reader.h"
#include "game/record/game.h"
#include "game/screen/text.h"
#include "game/story/saved_games.h"
#include "support/story_data.h"
#include "support/test_rig.h"

namespace morvantis {
namespace {

using testing::Cell;
using testing::KeyPath;

// Starts a fresh game of chapter 0 for each test, queues raw key bytes in the rig's host, runs
// read_commands, then checks the game record, the screen and the bytes left in the queue. Queue
// and record carry over from one call to the next within a test, so loops refill the queue and put
// the pointer or picture number back where a case depends on it. Tests of loading first write an
// encoded slot among the rig's data files.
class CommandReader : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::write_common_files(rig.data);
        testing::write_chapter_files(rig.data, 0);
        testing::start_game(rig);
    }

    // Reads commands from `keys` (Enter is added); true when all of them were taken.
    std::uint8_t read(std::initializer_list<std::uint8_t> keys, std::uint16_t allow_load = 1) {
        // None of these keys may end the reader by itself: the Enter added after them would then
        // stay queued and fail the check below.
        rig.host.push(keys);
        rig.host.push({13});
        const std::uint8_t result = read_commands(g, allow_load);
        EXPECT_TRUE(rig.host.keys.empty()) << "keys left over";
        return result;
    }
    void walk_to(int row, int column) {
        KeyPath(g.pointer.row, g.pointer.column).to(row, column).push_to(rig.host);
        rig.host.push({13});
        read_commands(g, 1);
    }
    Cell pointer() const { return Cell{g.pointer.row, g.pointer.column}; }
    bool message_shown(int k) const { return testing::cell_has_ink(g, testing::message_cell(k)); }

    testing::TestRig rig;
    // Bound to the rig's game, so rig has to be declared first: members are initialised in
    // declaration order.
    Game& g = *rig.game;
};

TEST_F(CommandReader, CursorKeysMoveThePointerOnlyAfterTheExtendedKeyByte) {
    struct Case {
        std::uint8_t scan_code;
        int row, column;  // from (10,10)
    };
    const std::vector<Case> cases = {
        {0x47, 9, 9},  {0x49, 9, 11},  {0x4F, 11, 9},  {0x51, 11, 11},
        {0x4B, 10, 9}, {0x4D, 10, 11}, {0x50, 11, 10}, {0x48, 9, 10},
    };
    for (const Case& c : cases) {
        walk_to(10, 10);
        read({0, c.scan_code});
        EXPECT_EQ(pointer().row, c.row) << int(c.scan_code);
        EXPECT_EQ(pointer().column, c.column) << int(c.scan_code);
        // The same byte typed as a character ("G", "I", "O", "Q", "K", "M", "P", "H") does nothing.
        walk_to(10, 10);
        read({c.scan_code});
        EXPECT_EQ(pointer().row * 100 + pointer().column, 1010) << int(c.scan_code);
    }
}

TEST_F(CommandReader, EnterSpaceAndAltDEndTheReader) {
    for (const std::vector<std::uint8_t>& keys : {std::vector<std::uint8_t>{13}, {32}, {0, 32}}) {
        rig.host.keys.assign(keys.begin(), keys.end());
        // The 'x' is a sentinel: exactly one byte left means the reader stopped at the ending key
        // and took nothing past it.
        rig.host.push({'x'});
        EXPECT_EQ(read_commands(g, 1), 0);
        EXPECT_EQ(rig.host.keys.size(), 1u) << int(keys.back());
        // For Alt+D, sent as 0 then 32, this is the scan code 32 and not the 0 byte before it.
        EXPECT_EQ(g.keyboard.previous_key, keys.back());
    }
}

TEST_F(CommandReader, F1AndF2SwitchTheMusicOffAndOn) {
    ASSERT_EQ(g.music.enabled, 1);  // chapter 0 opens with its tune
    read({0, 0x3B});
    EXPECT_EQ(g.music.enabled, 0);
    read({0, 0x3C});
    EXPECT_EQ(g.music.enabled, 1);
    // ';' and '<' are the bytes 0x3B and 0x3C, the scan codes of F1 and F2, here without the
    // leading 0.
    read({';', '<'});
    EXPECT_EQ(g.music.enabled, 1);
}

TEST_F(CommandReader, YAtTheQuitPromptEndsTheProgram) {
    for (const std::uint8_t answer : {std::uint8_t('y'), std::uint8_t('Y')}) {
        // Quitting ends the whole run, so each answer gets a rig of its own instead of the
        // fixture's.
        testing::TestRig r;
        testing::write_common_files(r.data);
        testing::write_chapter_files(r.data, 0);
        testing::start_game(r);
        r.host.push({27, answer, 13});

        const auto end = r.run([](Game& game) { read_commands(game, 1); });

        ASSERT_TRUE(end.has_value());
        EXPECT_EQ(end->end, machine::RunEnd::quit);
        EXPECT_EQ(end->exit_status, 0);
        EXPECT_EQ(r.machine.ega.mode(), machine::VideoMode::text_80x25);
        EXPECT_FALSE(r.game->music.installed);
        EXPECT_EQ(r.host.keys.size(), 1u);  // nothing is read after the answer
    }
}

TEST_F(CommandReader, AnyOtherAnswerRemovesThePromptAndReadingGoesOn) {
    walk_to(12, 20);
    // Esc, "n": the prompt goes. Esc, Enter: the answer, not the end of the reader. Esc, Right: the 0
    // byte is the answer and the scan code follows Esc, so the pointer does not move.
    rig.host.push({27});
    rig.host.push({'n'});
    // After the third prompt is answered by the 0, 0x4D is a plain 'M' and the final 32 is a Space
    // that ends the reader.
    rig.host.push({27, 13, 27, 0, 0x4D, 32});
    g.work.last_picture = 7;

    EXPECT_EQ(read_commands(g, 1), 0);

    EXPECT_TRUE(rig.host.keys.empty());
    EXPECT_EQ(pointer().row * 100 + pointer().column, 1220);
    EXPECT_EQ(g.pointer.visible, 1);
    EXPECT_EQ(g.work.last_picture, no_picture_shown);
    // Text row 0, columns 12-27 show the frame again.
    EXPECT_EQ(testing::area_colour(g, 16 * 12, 0, 16 * 16, 8), testing::frame_colour);
}

TEST_F(CommandReader, SaveKeysWriteTheSlotAndLeaveMessageTwoWhileNoPageIsShown) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> keys;
        std::uint16_t allow_load;
    };
    const std::vector<Case> cases = {
        {"s", {'s'}, 1},
        {"S", {'S'}, 1},
        {"Del", {0, 0x53}, 1},
        {"Ctrl+Left", {0, 0x73}, 1},
        {"s in a choice", {'s'}, 0},
    };
    char slot = '0';
    for (const Case& c : cases) {
        // Each round sets one more flag, at the digit's character code (48 for '0'), so the slots
        // differ in content.
        g.story.flags[std::uint8_t(slot)] = 1;
        rig.host.keys.assign(c.keys.begin(), c.keys.end());
        // The save takes the digit and the Space; a Space that reached the reader would end it and
        // leave the Enter queued.
        rig.host.push({std::uint8_t(slot), ' ', 13});
        read_commands(g, c.allow_load);
        const std::string name = std::string("qavo") + slot;
        const auto expected = encode_slot(g.story);
        EXPECT_EQ(rig.data.read(name), std::vector<std::uint8_t>(expected.begin(), expected.end())) << c.what;
        EXPECT_TRUE(rig.host.keys.empty()) << c.what;
        EXPECT_TRUE(message_shown(2)) << c.what;
        ++slot;
    }

    // The loop ended with message two on the screen, so its absence after this save shows that it
    // is cleared when a page is open.
    g.work.current_page = 1;
    read({'s', '9', ' '});
    EXPECT_FALSE(message_shown(2));
}

TEST_F(CommandReader, LoadKeysDoNothingWhileLoadingIsOff) {
    StoryState saved = g.story;
    saved.current_actor = 4;
    saved.flags[9] = 1;
    const auto bytes = encode_slot(saved);
    rig.data.write("qavo1", {bytes.begin(), bytes.end()});
    const StoryState before = g.story;

    // 2 is refused like 0, so being nonzero is not enough to allow loading. The '1' after each
    // load key would pick the slot; here it is read as a key of its own.
    for (const std::uint16_t allow_load : {std::uint16_t(0), std::uint16_t(2)})
        read({'c', '1', 'C', '1', 0, 0x43, '1', 0, 0x63, '1'}, allow_load);

    EXPECT_EQ(g.story.current_actor, before.current_actor);
    EXPECT_EQ(g.story.flags, before.flags);
}

TEST_F(CommandReader, ALoadInTheSameChapterKeepsTheTablesAndShowsThePortrait) {
    StoryState saved = g.story;
    saved.actor_chosen = 1;
    // Actors count from 1, so actor 2 is the entry actors[1] filled in on the next line.
    saved.current_actor = 2;
    saved.actors[1].page = 3;  // first_scene 14
    saved.flags[5] = 1;
    const auto bytes = encode_slot(saved);
    rig.data.write("qavo1", {bytes.begin(), bytes.end()});
    g.tables.scenes[3].alternatives[0].message = 77;  // not part of a slot: stays

    for (const std::vector<std::uint8_t>& load_key : {std::vector<std::uint8_t>{'c'}, {0, 0x43}}) {
        rig.host.keys.assign(load_key.begin(), load_key.end());
        rig.host.push({'1', ' ', 13});
        g.work.last_picture = no_picture_shown;
        EXPECT_EQ(read_commands(g, 1), 0);
        EXPECT_EQ(g.story.actor_chosen, 1);
        EXPECT_EQ(g.story.flags[5], 1);
        EXPECT_EQ(g.work.current_page, 3);
        // first_scene 14 plus page 3, less 1, gives scene 16: page 1 is the first scene itself.
        EXPECT_EQ(g.work.current_scene, 16);
        EXPECT_EQ(g.work.last_picture, 2);
        EXPECT_EQ(testing::area_colour(g, 16, 144, 32, 8), testing::picture_colour(2));
        EXPECT_FALSE(message_shown(2));
        EXPECT_EQ(g.tables.scenes[3].alternatives[0].message, 77);
    }
}

TEST_F(CommandReader, ALoadFromAnotherChapterOpensItAndKeepsTheLoadedActors) {
    testing::StoryData chapter3;
    // The chapter's own file gives actor 1 a first scene of 60 and the slot gives 4. The scene
    // checked at the end, 4 + 2 - 1 = 5, shows that the slot's value was kept.
    chapter3.actors[0] = {60, 0, 0, 0};
    chapter3.scenes[5].alternatives[0].message = 42;
    chapter3.hotspots[0].x1.set(1);
    testing::write_chapter_files(rig.data, 3, &chapter3);
    StoryState saved = g.story;
    saved.chapter = 3;
    saved.current_actor = 1;
    saved.actors[0] = {4, 1, 2, 0};
    saved.flags[30] = 1;
    const auto bytes = encode_slot(saved);
    rig.data.write("qavo6", {bytes.begin(), bytes.end()});

    EXPECT_EQ(read({'c', '6', ' '}), 1);

    EXPECT_EQ(g.story.chapter, 3);
    EXPECT_EQ(g.work.loaded_chapter_changed, 1);
    EXPECT_EQ(0, std::memcmp(&g.story.actors, &saved.actors, sizeof(ActorTable)));
    EXPECT_EQ(g.story.flags[30], 1);
    EXPECT_EQ(g.tables.scenes[5].alternatives[0].message, 42);
    EXPECT_EQ(g.tables.hotspots[0].x1.get(), 1);
    EXPECT_EQ(g.work.current_page, 2);
    EXPECT_EQ(g.work.current_scene, 5);
    EXPECT_EQ(g.pointer.visible, 1);
    const auto& opened = rig.machine.dos.files_opened();
    // Starting the game opened files too, so only the last seven are compared: the slot comes
    // first, since it names the chapter whose files follow.
    const std::vector<std::string> tail(opened.end() - 7, opened.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"qavo6", "prese3.bin", "texte5.bin", "texte3.bin", "image3.bin",
                                              "music3.bin", "str3.dat"}));
}

TEST_F(CommandReader, ACancelledLoadStillTakesThePageFromTheCurrentActor) {
    g.story.current_actor = 1;
    g.story.actors[0].page = 2;
    // Page 5 and scene 40 are stale on purpose; the reader has to replace them with page 2 and its
    // scene, 1.
    g.work.current_page = 5;
    g.work.current_scene = 40;
    g.work.last_picture = 1;  // the portrait counts as shown already
    const StoryState before = g.story;

    EXPECT_EQ(read({'c', 27, ' '}), 0);

    EXPECT_EQ(g.work.current_page, 2);
    EXPECT_EQ(g.work.current_scene, 1);
    EXPECT_EQ(g.work.last_picture, 1);
    // The portrait area keeps the panel's colour because last_picture already equals the current
    // actor, 1, so no portrait is drawn.
    EXPECT_EQ(testing::area_colour(g, 16, 144, 32, 8), testing::panel_colour);
    EXPECT_FALSE(message_shown(2));
    EXPECT_EQ(0, std::memcmp(&before.actors, &g.story.actors, sizeof(ActorTable)));
}

}  // namespace
}  // namespace morvantis
