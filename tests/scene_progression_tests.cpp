// Pictures by number, the actor searches, alternatives and flags, choices and the actor hotspots, on a
// chapter-0 screen: the frame (colour 1) and panel (colour 9) of a real chapter opening, pictures 1-54
// of two cells by eight rows, and messages that each leave an "A" in a cell of their own.
#include <gtest/gtest.h>

#include <cstring>

#include "game/display/dithered_drawing.h"
#include "game/display/messages.h"
#include "game/display/picture_decoder.h"
#include "game/driver/command_reader.h"
#include "game/driver/sequences.h"
#include "game/record/game.h"
#include "game/screen/pointer.h"
#include "game/screen/screen.h"
#include "game/screen/text.h"
#include "game/story/scene_progression.h"
#include "support/play_scene.h"
#include "support/story_data.h"
#include "support/test_rig.h"

namespace morvantis {
namespace {

using testing::play_current_scene;

using testing::Cell;
using testing::frame_colour;
using testing::KeyPath;
using testing::panel_colour;
using testing::picture_colour;
namespace cells = testing::cells;

// Each test gets its own rig with the chapter frame on the screen and the picture bank and
// messages loaded. Checks go by colour: picture_colour(n) is what picture n should leave at its
// place, frame_colour means nothing was drawn there, and a mark drawn beside the story's own
// pictures tells whether the picture area was restored in between.
class SceneProgression : public ::testing::Test {
  protected:
    // The data files are written before anything is loaded, because the bank and the messages come
    // from them.
    void SetUp() override {
        testing::write_common_files(rig.data);
        testing::write_chapter_files(rig.data, 0);
        load_dither_tables(g);
        set_graphics_mode(g);
        pointer_init(g);
        redraw_chapter_screen();
        load_messages(g);
    }

    // Also used between the cases of a table-driven test, to wipe the marks and pictures of the
    // case before. It does not touch g.work, so a test that cares about last_picture must set it
    // itself.
    void redraw_chapter_screen() {
        show_chapter_frame(g);
        load_picture_bank(g, "image0.bin");
    }

    // A picture drawn beside the story's own drawing: it stays until the picture area is restored.
    void put_mark() { draw_bank_picture(g, 20, 264, 120); }
    // The mark is recognised by its colour alone, so a test must not draw over (264,120) if it
    // wants to ask about the mark afterwards.
    bool mark_shown() const { return colour_at(264, 120) == picture_colour(20); }

    // The colour of a two-cell picture placed at grid (x, y), or -1 when the area is not of one colour.
    int colour_at(int x, int y) const { return testing::area_colour(g, 2 * x, y, 32, 8); }
    // Grid (8,144) is where the portrait goes. It reads panel_colour while no portrait has been
    // drawn.
    int portrait_colour() const { return colour_at(8, 144); }

    testing::TestRig rig;
    // Declared after rig because members are initialised in order and this reference is taken from
    // rig.game.
    Game& g = *rig.game;
};

// Drawing a number other than the last one restores the frame first, so everything drawn before it
// disappears, the mark included. The number and place are then recorded in g.work for the next
// call to compare.
TEST_F(SceneProgression, ASinglePictureAlwaysStartsFromTheCleanFrame) {
    draw_picture_by_number(g, 3, 16, 16);
    EXPECT_EQ(colour_at(16, 16), picture_colour(3));
    EXPECT_EQ(g.work.last_picture, 3);
    EXPECT_EQ(g.work.last_picture_x, 16);
    EXPECT_EQ(g.work.last_picture_y, 16);

    put_mark();
    draw_picture_by_number(g, 4, 16, 16);  // another picture at the same place
    EXPECT_FALSE(mark_shown());
    EXPECT_EQ(colour_at(16, 16), picture_colour(4));

    put_mark();
    draw_picture_by_number(g, 6, 48, 24);
    EXPECT_FALSE(mark_shown());
    // Picture 4 stood here and picture 6 went elsewhere, so only a restored frame can bring this
    // colour back.
    EXPECT_EQ(colour_at(16, 16), frame_colour);
    EXPECT_EQ(colour_at(48, 24), picture_colour(6));
}

// The check for a repeat compares the number only. The third call asks for (80,40), yet nothing is
// drawn there and the recorded place stays at the first one.
TEST_F(SceneProgression, ThePictureLastDrawnIsNotDrawnAgainWhereverItIsAsked) {
    draw_picture_by_number(g, 3, 16, 16);
    put_mark();
    draw_picture_by_number(g, 3, 16, 16);
    draw_picture_by_number(g, 3, 80, 40);
    EXPECT_TRUE(mark_shown());
    EXPECT_EQ(colour_at(80, 40), frame_colour);
    EXPECT_EQ(g.work.last_picture_x, 16);

    // Picture 0 is no picture: nothing changes.
    draw_picture_by_number(g, 0, 80, 40);
    EXPECT_TRUE(mark_shown());
    EXPECT_EQ(g.work.last_picture, 3);
}

// A set draws its pictures over each other without restoring between them. The frame is restored
// before the set unless the last picture is the set's first one at its first place; then the set
// carries on from what is shown and the mark survives.
TEST_F(SceneProgression, AnImageSetContinuesOnlyTheSinglePictureItStartsWith) {
    // Set 50 of chapter 0: picture 10 and then 14, both at (112,56).
    struct Case {
        const char* what;
        // The picture number drawn before the set; 51 is itself an image set, so its x and y play
        // no part.
        std::uint8_t before;
        std::int16_t x, y;
        bool restores;
    };
    const std::vector<Case> cases = {
        {"its first picture at its first place", 10, 112, 56, false},
        {"its first picture elsewhere", 10, 112, 64, true},
        {"another picture at its first place", 11, 112, 56, true},
        {"another image set", 51, 0, 0, true},
    };
    for (const Case& c : cases) {
        redraw_chapter_screen();
        // The screen has just been redrawn, so the record of the last picture is cleared to agree
        // with it.
        g.work.last_picture = no_picture_shown;
        draw_picture_by_number(g, c.before, c.x, c.y);
        // Read after the first drawing, because a set records its number but leaves the last place
        // alone. Whatever stands here must still stand after set 50.
        const std::uint16_t x_before = g.work.last_picture_x;
        const std::uint16_t y_before = g.work.last_picture_y;
        put_mark();

        // The places come from the set's record, so the 0, 0 passed here is not used.
        draw_picture_by_number(g, 50, 0, 0);

        EXPECT_EQ(mark_shown(), !c.restores) << c.what;
        // Picture 14 comes after 10 at the same place, so its colour is the one left on top.
        EXPECT_EQ(colour_at(112, 56), picture_colour(14)) << c.what;
        EXPECT_EQ(g.work.last_picture, 50) << c.what;
        EXPECT_EQ(g.work.last_picture_x, x_before) << c.what;
        EXPECT_EQ(g.work.last_picture_y, y_before) << c.what;
        // Drawing must end with the pointer visible again.
        EXPECT_EQ(g.pointer.visible, 1) << c.what;
    }
}

// Numbers 50 to 54 select image_sets[0] to image_sets[4], so 55 is the first number with nothing
// behind it. Such a number must leave the screen and last_picture as they were.
TEST_F(SceneProgression, StoryValuesOutsideTheTablesDrawNothing) {
    put_mark();
    draw_picture_by_number(g, 55, 16, 16);
    draw_picture_by_number(g, 255, 16, 16);
    EXPECT_TRUE(mark_shown());
    EXPECT_EQ(g.work.last_picture, no_picture_shown);

    // A count above 5 draws the five pictures that have places, and a picture number above 54 inside a
    // set draws nothing (an image bank of 54 pictures would show its first picture for it).
    ImageSetRecord& set = g.tables.image_sets[4];
    // The record has five places, so a count of 9 must stop after the fifth picture; the sixth
    // number, 7, has no place to go to.
    set.count = 9;
    set.pictures = {2, 3, 60, 5, 6, 7};
    for (int i = 0; i < 5; ++i) {
        // The places are x = 16, 48, 80, 112 and 144. A picture is 16 grid units wide, so they do
        // not overlap and each can be checked by itself.
        set.picture_x[i].set(std::uint16_t(16 + 32 * i));
        set.picture_y[i].set(16);
    }
    draw_picture_by_number(g, 54, 0, 0);
    EXPECT_EQ(colour_at(16, 16), picture_colour(2));
    EXPECT_EQ(colour_at(48, 16), picture_colour(3));
    // The third place belongs to picture 60. It stays empty, and the pictures after it are still
    // drawn.
    EXPECT_EQ(colour_at(80, 16), frame_colour);
    EXPECT_EQ(colour_at(112, 16), picture_colour(5));
    EXPECT_EQ(colour_at(144, 16), picture_colour(6));
    EXPECT_EQ(g.work.last_picture, 54);
}

// The search goes from the given actor towards 1 or 20 and takes the first one whose page is not
// 0. At the end of the range the actor itself is taken if it has a page. When none is found, the
// number passed in comes back and page, scene and portrait stay as they were.
TEST_F(SceneProgression, PreviousAndNextActorStepOverActorsWithoutAPage) {
    struct Case {
        const char* what;
        bool next;
        std::uint8_t from;
        std::vector<std::pair<int, ActorRecord>> actors;  // actor number, record
        std::uint8_t result;
        std::uint16_t page, scene;  // expected current_page and current_scene
        bool draws_portrait;
    };
    // The scene expected is the record's first scene plus its page minus 1: actor 2 with {10, 1,
    // 3, 0} is on page 3, which gives 10 + 3 - 1 = 12. A page of 7 with scene 33 means that
    // nothing was selected.
    const std::vector<Case> cases = {
        {"previous from actor 1 with a page", false, 1, {{1, {0, 1, 2, 0}}}, 1, 2, 1, true},
        {"previous from actor 1 without a page", false, 1, {}, 1, 7, 33, false},
        {"previous over an actor without a page",
         false,
         4,
         {{2, {10, 1, 3, 0}}, {4, {30, 1, 1, 0}}},
         2,
         3,
         12,
         true},
        {"previous with no lower actor on a page",
         false,
         4,
         {{4, {30, 1, 1, 0}}, {5, {40, 1, 1, 0}}},
         4,
         7,
         33,
         false},
        {"next from actor 20 with a page", true, 20, {{20, {5, 1, 1, 0}}}, 20, 1, 5, true},
        {"next over actors without a page",
         true,
         2,
         {{2, {14, 1, 1, 0}}, {5, {40, 1, 2, 0}}},
         5,
         2,
         41,
         true},
        {"next with no higher actor on a page",
         true,
         2,
         {{1, {0, 1, 1, 0}}, {2, {14, 1, 1, 0}}},
         2,
         7,
         33,
         false},
        {"no actor is current", true, 0, {{1, {0, 1, 1, 0}}}, 0, 7, 33, false},
    };
    for (const Case& c : cases) {
        redraw_chapter_screen();
        g.story.actors = {};
        // Actors are numbered from 1 and stored from 0.
        for (const auto& [number, record] : c.actors) g.story.actors[number - 1] = record;
        // No case selects page 7 or scene 33, so finding them afterwards proves that the search
        // left them alone.
        g.work.current_page = 7;
        g.work.current_scene = 33;
        g.work.last_picture = 3;
        put_mark();

        const std::uint8_t result = c.next ? select_next_actor(g, c.from) : select_previous_actor(g, c.from);

        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(g.work.current_page, c.page) << c.what;
        EXPECT_EQ(g.work.current_scene, c.scene) << c.what;
        // The portrait of an actor is the picture with the actor's own number.
        EXPECT_EQ(portrait_colour(), c.draws_portrait ? picture_colour(c.result) : panel_colour) << c.what;
        EXPECT_TRUE(mark_shown()) << c.what;  // the picture area is left alone
        // The portrait is drawn without being recorded as the last picture, so asking for picture
        // 3 again would still count as a repeat.
        EXPECT_EQ(g.work.last_picture, 3) << c.what;
    }
}

// Puts actor 2 on page 1 of a blank scene 5, so that each test fills in only the fields it is
// about. Actor 1 is present as a second target for page changes.
class SceneRules : public SceneProgression {
  protected:
    // The base set-up runs first; the story state and the blank scene are then laid over what it
    // prepared.
    void SetUp() override {
        SceneProgression::SetUp();
        g.story.current_actor = 2;
        g.story.actors = {};
        g.story.actors[0] = {0, 1, 1, 0};
        g.story.actors[1] = {5, 1, 1, 0};
        // This must agree with actor 2's record: first scene 5, page 1, so 5 + 1 - 1 = 5.
        g.work.current_scene = 5;
        g.work.current_page = 1;
        scene() = SceneRecord{};
    }
    SceneRecord& scene() { return g.tables.scenes[5]; }
};

// The result is an index into the scene's alternatives: 0 when every required flag is set, 1
// otherwise. A 0 in the list is an unused place and does not end it, which is why flag 7 behind it
// still counts after flag 3 is set.
TEST_F(SceneRules, TheAlternativeDependsOnEveryRequiredFlag) {
    scene().required_flags = {3, 0, 7, 0, 0};
    EXPECT_EQ(choose_scene_alternative(g), 1);
    g.story.flags[3] = 1;
    EXPECT_EQ(choose_scene_alternative(g), 1);
    g.story.flags[7] = 1;
    EXPECT_EQ(choose_scene_alternative(g), 0);
    scene().required_flags = {};
    g.story.flags = {};
    // With no requirements the first alternative is chosen even though all flags are clear.
    EXPECT_EQ(choose_scene_alternative(g), 0);
}

// Choices are counted from 0, so this is the second one. Its required flags pick one of two lists
// of {actor, page} pairs, the pages are set in list order, and then the choice's flags are set
// whether it passed or failed.
TEST_F(SceneRules, AChoiceMovesThePagesOfItsPassOrFailPairsThenSetsItsFlags) {
    SceneRecord& s = scene();
    s.choice_required_flags[1] = {9, 0, 0, 0, 0};
    s.choice_pass_pages[1] = {{{1, 4}, {0, 7}, {2, 5}, {1, 6}}};
    // Actors 21 and 255 lie outside 1-20 and must be skipped, while the valid pair after them
    // still takes effect.
    s.choice_fail_pages[1] = {{{2, 0}, {21, 3}, {255, 1}, {3, 2}}};
    s.choice_set_flags[1] = {9, 12, 0, 0, 0};
    const ImageSetTable sets_before = g.tables.image_sets;

    // The choice's own flag 9 is set only after the pages, so the first time it fails.
    apply_choice(g, 1);
    EXPECT_EQ(g.story.actors[0].page, 1);
    EXPECT_EQ(g.story.actors[1].page, 0);
    EXPECT_EQ(g.story.actors[2].page, 2);
    EXPECT_EQ(g.story.flags[9], 1);
    EXPECT_EQ(g.story.flags[12], 1);
    EXPECT_EQ(g.work.current_page, 0);  // the current actor's page went to 0
    // The scene follows the page: first scene 5, page 0, so 5 + 0 - 1 = 4.
    EXPECT_EQ(g.work.current_scene, 4);
    // The pairs for actors 21 and 255 must not write into a table beside the actors.
    EXPECT_EQ(0, std::memcmp(&sets_before, &g.tables.image_sets, sizeof sets_before));

    // Back on the page, it now passes: pairs with actor 0 are skipped, and a later pair for the same
    // actor wins.
    g.work.current_scene = 5;
    apply_choice(g, 1);
    // The pairs {1, 4} and {1, 6} are both carried out, so 6 remains.
    EXPECT_EQ(g.story.actors[0].page, 6);
    EXPECT_EQ(g.story.actors[1].page, 5);
    EXPECT_EQ(g.work.current_page, 5);
    // Actor 2 is now on page 5, so the scene is 5 + 5 - 1 = 9.
    EXPECT_EQ(g.work.current_scene, 9);
}

// Flag 3 is clear, so alternatives[1] is shown: message 8 and picture 0. The scene's own flags and
// the page move of choice 0 belong to the passing case only and must not happen.
TEST_F(SceneRules, APageWhoseFlagsAreMissingShowsItsAlternativeAndChangesNothing) {
    SceneRecord& s = scene();
    s.required_flags = {3, 0, 0, 0, 0};
    s.alternatives = {{{7, 3}, {8, 0}}};
    s.set_flags = {4, 0, 0, 0, 0};
    s.choice_pass_pages[0] = {{{2, 2}}};
    draw_picture_by_number(g, 6, 48, 24);
    put_mark();

    EXPECT_FALSE(play_current_scene(g));

    EXPECT_EQ(testing::last_message_printed(g), 8);
    EXPECT_TRUE(testing::cell_has_ink(g, testing::message_cell(8)));
    EXPECT_TRUE(mark_shown());  // picture 0: the picture area stays as it was
    EXPECT_EQ(g.story.flags[4], 0);
    EXPECT_EQ(g.story.actors[1].page, 1);
}

// With no choice messages there is nothing to confirm: the page is shown, its flags are set and
// choice 0 is applied at once. Actor 2 goes to page 2, so the scene becomes 5 + 2 - 1 = 6.
TEST_F(SceneRules, APageWithoutChoicesShowsItselfAndMovesOnInOneStep) {
    SceneRecord& s = scene();
    s.alternatives[0] = {7, 3};
    s.positions[0].x.set(16);
    s.positions[0].y.set(16);
    s.set_flags = {4, 5, 0, 0, 0};
    s.choice_pass_pages[0] = {{{2, 2}}};
    testing::TestRig& r = rig;

    EXPECT_FALSE(play_current_scene(g));

    EXPECT_EQ(colour_at(16, 16), picture_colour(3));
    EXPECT_EQ(testing::last_message_printed(g), 7);
    EXPECT_EQ(g.story.flags[4] + g.story.flags[5], 2);
    EXPECT_EQ(g.story.actors[1].page, 2);
    EXPECT_EQ(g.work.current_page, 2);
    EXPECT_EQ(g.work.current_scene, 6);
    EXPECT_EQ(r.host.waits, 0);  // no key was asked for
}

// Browsing starts at choice 0 and stops at both ends instead of wrapping. The keys go 1, 2, 2 (no
// further), 1, 1 (another hotspot), 2, and then confirm.
TEST_F(SceneRules, ChoicesAreBrowsedWithHotspotsOneAndTwoAndConfirmedWithSix) {
    SceneRecord& s = scene();
    s.alternatives[0] = {7, 0};
    s.choice_messages = {21, 22, 23};
    // Choice j sends actor 2 to page 3 + j, so the page reached tells which choice was confirmed.
    // Had the extra key at the end wrapped to 0, the same path would end on choice 1 and page 4.
    for (std::uint8_t j = 0; j < 3; ++j) s.choice_pass_pages[j] = {{{2, std::uint8_t(3 + j)}}};
    KeyPath keys;
    keys.pick(cells::next_choice)
        .press({13, 13})  // on to choice 2, where it stays
        .pick(cells::previous_choice)
        .pick(cells::actors_1_2)  // any other hotspot does nothing
        .pick(cells::next_choice)
        .pick(cells::confirm_choice);
    keys.push_to(rig.host);

    EXPECT_TRUE(play_current_scene(g));

    // The page ends exactly at the confirmation, with no key left over or still wanted.
    EXPECT_TRUE(rig.host.keys.empty());
    EXPECT_EQ(g.story.actors[1].page, 5);  // choice 2
    EXPECT_EQ(g.work.current_page, 5);
    // The text area is empty once the page is over.
    for (const int m : {7, 21, 22, 23}) EXPECT_FALSE(testing::cell_has_ink(g, testing::message_cell(m))) << m;
}

// Even a single choice is not applied by itself. Continue, next and previous all leave the page
// waiting, so the call never returns and has to go through rig.run, which reports that the keys
// ran out.
TEST_F(SceneRules, AOneChoicePageWaitsForTheConfirmation) {
    SceneRecord& s = scene();
    s.alternatives[0] = {7, 0};
    s.set_flags = {4, 0, 0, 0, 0};
    s.choice_messages = {21, 0, 0};
    s.choice_pass_pages[0] = {{{2, 3}}};
    KeyPath keys;
    keys.pick(cells::continue_story).pick(cells::next_choice).pick(cells::previous_choice);
    keys.push_to(rig.host);

    const auto end = rig.run([](Game& game) { play_current_scene(game); });

    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->end, machine::RunEnd::keys_exhausted);
    EXPECT_EQ(g.story.flags[4], 1);  // set when the page was shown
    EXPECT_EQ(g.story.actors[1].page, 1);
    EXPECT_TRUE(testing::cell_has_ink(g, testing::message_cell(7)));
    EXPECT_TRUE(testing::cell_has_ink(g, testing::message_cell(21)));
}

// Moving to another choice redraws the text area with the page message, then that one choice. At
// either end, or where the next choice has no message, the index comes back unchanged and nothing
// is redrawn.
TEST_F(SceneRules, TheTextAreaShowsThePageMessageAndExactlyOneChoice) {
    scene().choice_messages = {21, 22, 0};
    struct Case {
        bool next;
        int from;
        int result;
        int shown_choice;  // 0: the text area is not redrawn
    };
    // With messages {21, 22, 0}, next from 1 stays at 1 because choice 2 has message 0, and next
    // from 2 stays because there is no fourth choice.
    const std::vector<Case> cases = {
        {false, 0, 0, 0}, {false, 1, 0, 21}, {true, 0, 1, 22}, {true, 1, 1, 0}, {true, 2, 2, 0},
    };
    for (const Case& c : cases) {
        clear_text_area(g);
        // Message 30 serves as the mark of the text area: its ink is gone only if the area was
        // cleared for a redraw.
        print_message(g, 30);
        const int result = c.next ? show_next_choice(g, c.from, 7) : show_previous_choice(g, c.from, 7);
        EXPECT_EQ(result, c.result) << c.next << c.from;
        EXPECT_EQ(testing::cell_has_ink(g, testing::message_cell(30)), c.shown_choice == 0)
            << c.next << c.from;
        if (c.shown_choice != 0) {
            EXPECT_TRUE(testing::cell_has_ink(g, testing::message_cell(7)));
            // The choice is printed last, after the page message.
            EXPECT_EQ(testing::last_message_printed(g), c.shown_choice);
        }
    }
}

TEST_F(SceneRules, AScenePastTheSceneTablePlaysAndShowsNothing) {
    // A story file may give an actor a page beyond the table: first_scene 70, page 5.
    g.story.actors[1] = {70, 1, 5, 0};
    // Sets the scene from the record: 70 + 5 - 1 = 74.
    take_current_actor_page(g);
    ASSERT_EQ(g.work.current_scene, 74);
    print_message(g, 30);
    put_mark();
    // The whole story state is compared byte for byte at the end, so a write to any flag or actor
    // through the bad scene number would show.
    const StoryState before = g.story;

    EXPECT_FALSE(play_current_scene(g));
    set_scene_flags(g);
    apply_choice(g, 0);
    // Both browsing calls hand back the index they were given.
    EXPECT_EQ(show_next_choice(g, 0, 7), 0);
    EXPECT_EQ(show_previous_choice(g, 1, 7), 1);

    EXPECT_EQ(0, std::memcmp(&before, &g.story, sizeof before));
    EXPECT_TRUE(mark_shown());
    EXPECT_TRUE(testing::cell_has_ink(g, testing::message_cell(30)));
    EXPECT_EQ(rig.host.waits, 0);
}

// Starting an actor sets its started mark and puts it on page 1. Actor 1, listed first, also
// becomes the current one, so page, scene and portrait follow it.
TEST_F(SceneProgression, AnActorHotspotStartsItsActorsOnce) {
    // Hotspot 7 of chapter 0 lists actors 1 and 2.
    put_mark();
    start_hotspot_actors(g, 7);
    EXPECT_EQ(g.story.current_actor, 1);
    for (const int a : {0, 1}) {
        EXPECT_EQ(g.story.actors[a].started, 1);
        EXPECT_EQ(g.story.actors[a].page, 1);
    }
    EXPECT_EQ(g.work.current_page, 1);
    EXPECT_EQ(g.work.current_scene, 0);
    // Here the portrait is recorded as the last picture, unlike in the previous and next searches.
    EXPECT_EQ(g.work.last_picture, 1);
    EXPECT_EQ(portrait_colour(), picture_colour(1));
    EXPECT_FALSE(mark_shown());  // the frame is shown again beside the new portrait

    // Started actors are never restarted.
    g.story.actors[0].page = 4;
    g.work.current_page = 4;
    g.work.current_scene = 3;
    put_mark();
    const StoryState before = g.story;
    start_hotspot_actors(g, 7);
    EXPECT_EQ(0, std::memcmp(&before, &g.story, sizeof before));
    EXPECT_EQ(g.work.current_page, 4);
    EXPECT_EQ(g.work.current_scene, 3);
    EXPECT_TRUE(mark_shown());
}

// Actor 3, listed first, is started already, so only actor 4 starts. A companion never takes over
// as current actor, and the page and scene of actor 3 stay in force.
TEST_F(SceneProgression, StartingOnlyCompanionsKeepsTheCurrentActorsPage) {
    // Hotspot 8 lists actors 3 and 4; 3 is started already.
    g.story.actors[2] = {22, 1, 2, 0};
    g.story.current_actor = 3;
    g.work.current_page = 2;
    g.work.current_scene = 23;
    start_hotspot_actors(g, 8);
    EXPECT_EQ(g.story.actors[3].started, 1);
    EXPECT_EQ(g.story.actors[3].page, 1);
    EXPECT_EQ(g.story.current_actor, 3);
    EXPECT_EQ(g.work.current_page, 2);
    EXPECT_EQ(g.work.current_scene, 23);

    // With no current actor, and actor numbers outside 1-20 in the hotspot skipped.
    g.story.current_actor = 0;
    g.work.current_page = 0;
    // Hotspots are numbered from 1, so entry 8 is hotspot 9. Actor 5 comes after three numbers
    // that must be skipped, and it starts without becoming current.
    g.tables.hotspots[8].actor_numbers = {0, 21, 255, 5, 0};
    const StoryFlags flags = g.story.flags;
    start_hotspot_actors(g, 9);
    EXPECT_EQ(g.story.actors[4].started, 1);
    EXPECT_EQ(g.story.current_actor, 0);
    EXPECT_EQ(g.work.current_page, 0);
    // The skipped numbers 0, 21 and 255 must not have set anything among the story flags.
    EXPECT_EQ(flags, g.story.flags);
}

}  // namespace
}  // namespace morvantis
