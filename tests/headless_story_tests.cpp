// The story played headless: the title, chapter 0 to its end, pages, choices and the whole game.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/headless_story.h"

namespace morvantis::testing {
namespace {

TEST_F(HeadlessRun, TitleWaitsForSpaceOrEnterAndTheRunEndsWhenTheKeysRunOut) {
    // Only Space and Enter leave the title; other keys, Esc among them, are read and ignored.
    struct Case {
        const char* keys;
        bool in_chapter;
    };
    for (const Case c :
         {Case{"", false}, Case{"Esc x Up", false}, Case{"Esc x Up Enter", true}, Case{"Space", true}}) {
        SCOPED_TRACE(c.keys);
        const RunResult r = run(std::string(c.keys));
        ASSERT_EQ(r.exit_status, 0) << r.err;
        EXPECT_EQ(end(r), "keys-exhausted");
        const bool in_chapter = c.in_chapter;
        EXPECT_EQ(files(r), in_chapter ? chapter0_opening : (Names{"Palette.dat", "garde0.bin"}));
        EXPECT_EQ(field(r, "pointer", "visible"), in_chapter ? 1 : 0);
        EXPECT_EQ(field(r, "music", "enabled"), in_chapter ? 1 : 0);
        EXPECT_EQ(field(r, "ticks"), 0);
        if (!in_chapter) {
            // The title picture under the second dithering table: its bands of 40 rows, black as blue.
            EXPECT_EQ(r.area_colour(0, 0, 640, 40), 1);
            EXPECT_EQ(r.area_colour(0, 80, 640, 40), 5);
        }
    }
}

TEST_F(HeadlessRun, Chapter0PlaysToTheEndMarkerOfActor2AndOpensChapter1) {
    Walk w = started();
    play(w, actors_1_and_2);
    RunResult r = run(w);
    EXPECT_EQ(actors(r), chapter0_actors({1, 1, 0, 0, 0, 0}, {8, 6, 0, 0, 0, 0}));
    EXPECT_EQ(flags(r), (Numbers{1, 2, 3, 4, 5, 11}));
    EXPECT_EQ(field(r, "current_actor"), 1);
    EXPECT_EQ(field(r, "current_scene"), 7);

    play(w, actors_3_and_4);
    r = run(w);
    EXPECT_EQ(actors(r), chapter0_actors({1, 1, 1, 1, 0, 0}, {8, 6, 0, 0, 0, 0}));
    EXPECT_EQ(flags(r), (Numbers{1, 2, 3, 4, 5, 6, 11, 13, 14, 15, 16, 17, 18, 19, 21}));
    EXPECT_EQ(field(r, "current_actor"), 3);
    EXPECT_EQ(field(r, "current_page"), 0);

    play(w, to_actor_1_last_choice);
    r = run(w);
    EXPECT_EQ(field(r, "current_actor"), 1);
    EXPECT_EQ(field(r, "current_page"), 0);
    EXPECT_EQ(field(r, "current_scene"), 65535);  // first_scene 0 + page 0 - 1, as a 16-bit value
    EXPECT_EQ(flags(r), (Numbers{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22}));

    r = run(chapter0_to_last_page());
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(field(r, "chapter"), 0);
    // Actor 5 was given its pages by the story, never started by a hotspot.
    EXPECT_EQ(actors(r), chapter0_actors({1, 1, 1, 1, 0, 0}, {0, 8, 0, 0, 0, 0}));
    EXPECT_EQ(flags(r), range(1, 22));
    EXPECT_EQ(field(r, "current_actor"), 2);
    EXPECT_EQ(field(r, "current_page"), 8);
    EXPECT_EQ(field(r, "current_scene"), 21);

    r = run(chapter0_complete());
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(end(r), "keys-exhausted");
    EXPECT_EQ(field(r, "chapter"), 1);
    // The new chapter's actor table, its flags cleared and no actor chosen; the working state keeps the
    // page 99 that ended chapter 0 (scene 14 + 99 - 1).
    std::vector<Actor> chapter1(20, Actor{0, 0, 0});
    chapter1[1].first_scene = 2;
    EXPECT_EQ(actors(r), chapter1);
    EXPECT_EQ(flags(r), Numbers{});
    EXPECT_EQ(field(r, "actor_chosen"), 0);
    EXPECT_EQ(field(r, "loaded_chapter_changed"), 0);
    EXPECT_EQ(field(r, "current_actor"), 2);
    EXPECT_EQ(field(r, "current_page"), 99);
    EXPECT_EQ(field(r, "current_scene"), 112);
    EXPECT_EQ(field(r, "dither_choice"), 1);
    EXPECT_EQ(files(r), chapter0_opening + opening_of(1));
    // Chapter 1's frame: its sky, black in the source, shows dark blue through the second table.
    EXPECT_EQ(source_pixel(r, 100, 10), fixture_screen_colour(1, fixture_sky_colour(1)));
    EXPECT_EQ(fixture_screen_colour(1, fixture_sky_colour(1)), 1);
    EXPECT_TRUE(r.cell_has_ink(19, 11));  // the chapter title
}

TEST_F(HeadlessRun, APageShowsItsPictureTextAndPortrait) {
    // Actor 2's first page: picture 7 at (88, 56), message 7, and actor 2's portrait at cell column 1.
    Walk w = started();
    const RunResult r = run(play(w, "7 5 4 5"));
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(field(r, "last_picture"), 7);
    EXPECT_EQ(field(r, "last_picture_x"), 88);
    EXPECT_EQ(field(r, "last_picture_y"), 56);
    EXPECT_EQ(source_pixel(r, 88 + 2, 56 + 2), fixture_picture_colour(7));
    EXPECT_EQ(source_pixel(r, 88, 56 + 2), fixture_border_colour);
    EXPECT_EQ(source_pixel(r, 88 + 40, 56 + 2),
              fixture_screen_colour(0, fixture_sky_colour(0)));  // beside it
    EXPECT_EQ(source_pixel(r, 8 + 2, 190),
              fixture_picture_colour(2));  // the portrait, under the pointer's row
    EXPECT_TRUE(r.cell_has_ink(18, 10));
    EXPECT_TRUE(r.cell_has_ink(19, 10));
    EXPECT_FALSE(r.cell_has_ink(23, 20));
    EXPECT_EQ(field(r, "pointer", "row"), 18);
    EXPECT_EQ(field(r, "pointer", "column"), 4);
    EXPECT_EQ(field(r, "pointer", "visible"), 1);
}

TEST_F(HeadlessRun, ChoicesAreBrowsedAndConfirmed) {
    // Actor 1's page 2 (scene 1) offers choices 40 and 41, once actor 2's first page set flag 1.
    const std::string to_the_choice = "7 5 4 5 3 5";
    Walk w = started();
    play(w, to_the_choice);
    const RunResult first = run(w);
    Walk next = w;
    const RunResult second = run(play(next, ":2"));
    Walk past_the_last = next;
    const RunResult still_second = run(play(past_the_last, ":2"));  // there is no third choice
    Walk back = next;
    const RunResult back_to_first = run(play(back, ":1"));
    Walk before_the_first = w;
    const RunResult still_first = run(play(before_the_first, ":1"));
    Walk elsewhere = w;
    const RunResult unchanged = run(play(elsewhere, ":5,0,3"));  // other hotspots do nothing in the loop
    for (const RunResult* r : {&first, &second, &still_second, &back_to_first, &still_first, &unchanged}) {
        ASSERT_EQ(r->exit_status, 0) << r->err;
        EXPECT_EQ(actors(*r), chapter0_actors({1, 1, 0, 0, 0, 0}, {2, 2, 0, 0, 0, 0}));
    }
    EXPECT_NE(text_area(first), text_area(second));
    EXPECT_EQ(text_area(second), text_area(still_second));
    EXPECT_EQ(text_area(first), text_area(back_to_first));
    EXPECT_EQ(text_area(first), text_area(still_first));
    EXPECT_EQ(text_area(first), text_area(unchanged));

    // Confirming the second choice sends actors 1-4 to page 3 and shows actor 1's new page at once:
    // scene 2, picture 9 at (50, 50), drawn from cell column 6.
    const RunResult confirmed = run(play(next, ":6"));
    EXPECT_EQ(actors(confirmed), chapter0_actors({1, 1, 0, 0, 0, 0}, {3, 3, 3, 3, 0, 0}));
    EXPECT_EQ(flags(confirmed), Numbers{1});  // the first choice's flag 11 is not set
    EXPECT_EQ(field(confirmed, "current_scene"), 2);
    EXPECT_EQ(field(confirmed, "last_picture"), 9);
    EXPECT_EQ(source_pixel(confirmed, 48 + 2, 50 + 2), fixture_picture_colour(9));

    // Confirming the first: actor 1 to page 4 and flag 11.
    Walk other = w;
    const RunResult first_confirmed = run(play(other, ":6"));
    EXPECT_EQ(actors(first_confirmed), chapter0_actors({1, 1, 0, 0, 0, 0}, {4, 2, 0, 0, 0, 0}));
    EXPECT_EQ(flags(first_confirmed), (Numbers{1, 11}));
}

TEST_F(HeadlessRun, FullGameReachesTheEnding) {
    Walk w = chapter0_complete();
    for (const int chapter : {1, 2, 3, 4, 6, 7, 8}) {
        w.keys("# chapter " + std::to_string(chapter));
        play_fixture_chapter(w);
    }
    // Chapter 9: the next Enter, wherever the pointer is, shows image set 50 and the ending, which only
    // Esc ends; what follows it is never read.
    w.keys("Enter x Space Esc wait:7 y");
    const RunResult r = run(w);
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(end(r), "ending");
    EXPECT_EQ(field(r, "chapter"), 1);
    EXPECT_EQ(field(r, "ticks"), 0);
    EXPECT_EQ(field(r, "pointer", "visible"), 0);
    Names expected = chapter0_opening;
    for (const int chapter : {1, 2, 3, 4, 6, 7, 8, 9}) expected = expected + opening_of(chapter);
    EXPECT_EQ(files(r), expected + Names{"final1.bin"});
    // The final picture at (8, 8) over chapter 9's frame; image set 50 is gone with the frame's copy.
    EXPECT_EQ(source_pixel(r, 8 + 2, 8 + 2), fixture_final_colour);
    EXPECT_EQ(source_pixel(r, 8, 8 + 2), fixture_border_colour);
    EXPECT_EQ(source_pixel(r, 200, 30), fixture_sky_colour(9));
}

}  // namespace
}  // namespace morvantis::testing
