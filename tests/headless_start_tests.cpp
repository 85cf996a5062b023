// --start: a run that begins at a chapter or at an actor's page.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/headless_story.h"

namespace morvantis::testing {
namespace {

TEST_F(HeadlessRun, StartAtAChapterIsItsOpeningAsAfterThePreviousChapter) {
    const RunResult started = run(std::string(""), {"--start", "1"});
    ASSERT_EQ(started.exit_status, 0) << started.err;
    const RunResult played = run(chapter0_complete());
    ASSERT_EQ(field(played, "chapter"), 1);
    // The played run still has the previous chapter's last actor and its end marker as current; a
    // started run has none, as at the game's start, until an actor hotspot sets both.
    for (const char* key : {"chapter", "actor_chosen", "flags", "actors", "loaded_chapter_changed",
                            "text_cursor", "text_colour", "dither_choice"})
        EXPECT_EQ(started.state().at(key), played.state().at(key)) << key;
    EXPECT_EQ(field(started, "current_actor"), 0);
    EXPECT_EQ(field(started, "current_page"), 0);
    EXPECT_EQ(field(started, "music", "enabled"), 1);
    EXPECT_EQ(files(started), Names{"Palette.dat"} + opening_of(1));
    // The chapter's own screen: its frame, and the picture area that the played run's pointer shows too.
    EXPECT_EQ(text_area(started), text_area(played));
}

TEST_F(HeadlessRun, StartAtAnActorsPageIsAsLoadingThatGameWithThePageShown) {
    // The started run saves itself in slot 3; a run that opens the chapter and loads slot 3 ends in
    // the same story state. The started one shows the page at once (the load shows the portrait only,
    // the page waiting for the continue hotspot).
    const RunResult started = run(std::string("s 3 x"), {"--start", "1:2:1", "--flags", "3,200"});
    ASSERT_EQ(started.exit_status, 0) << started.err;
    EXPECT_EQ(field(started, "actor_chosen"), 1);
    EXPECT_EQ(field(started, "current_actor"), 2);
    EXPECT_EQ(flags(started), (Numbers{3, 200}));
    const std::vector<Actor> a = actors(started);
    EXPECT_EQ(a[1].started, 1);
    EXPECT_EQ(a[1].page, 1);
    EXPECT_EQ(field(started, "current_page"), 1);
    EXPECT_EQ(field(started, "current_scene"), a[1].first_scene);

    const RunResult loaded = run(std::string("c 3 x"), {"--start", "1"});
    ASSERT_EQ(loaded.exit_status, 0) << loaded.err;
    for (const char* name : {"chapter", "actor_chosen", "current_actor", "current_scene", "current_page"})
        EXPECT_EQ(field(loaded, name), field(started, name)) << name;
    EXPECT_EQ(flags(loaded), flags(started));
    EXPECT_EQ(actors(loaded), a);
    // The load draws actor 2's portrait last; the start draws the page's own picture after it.
    EXPECT_EQ(field(loaded, "last_picture"), 2);
    EXPECT_NE(field(started, "last_picture"), 2);
    EXPECT_NE(loaded.screen, started.screen);
}

}  // namespace
}  // namespace morvantis::testing
