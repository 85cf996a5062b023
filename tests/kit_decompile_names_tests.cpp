// The names a decompiled chapter is written with when the build left no record of its own: made up
// from the data by fixed rules, unique within their kind, and never in the way of a recorded name.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "kit/decompile_names.h"
#include "kit/message_source.h"
#include "kit/story_source.h"

namespace morvantis::kit {
namespace {

// Two threads: wren's from scene 0, pip's from scene 10. Message 6 is empty, 7 and 8 begin alike.
const char* const messages_text =
    "[4]\n{at 18,10}Dusk. Wren's chart flies off, and Wren runs.\n"
    "[5]\n{at 18,10}End.\n"
    "[7]\n{at 20,10}{colour 14}> Hold out a fish\n"
    "[8]\n{at 20,10}{colour 14}> Hold out a sprat\n"
    "[9]\n{at 18,10}Then Pip, then Pip again.\n";
const char* const story_text =
    "actor 1 first-scene 0\nactor 2 first-scene 10\nactor 3 first-scene 20\n"
    "hotspot 5 at 8,144 to 65,193\nhotspot 6 at 78,144 to 311,193\n"
    "hotspot 7 at 152,60 to 215,115 actors 1 2\nhotspot 8 at 0,0 to 100,100\n"
    "image-set 50\n  picture 9 at 0,0\n"
    "scene 0\n  show message 4 picture 1\n  sets 3\n"
    "  choice message 7 pass 1:2 sets 4\n  choice message 8 pass 1:3 sets 5\n"
    "scene 1\n  show message 5 picture 8\n  choice pass 1:end\n"
    "scene 2\n  show picture 8\n  requires 6\n"
    "scene 10\n  show message 9\n"
    "scene 20\n  show picture 2\n";

struct Chapter {
    Chapter() {
        auto m = parse_message_source(messages_text, "messages.txt");
        EXPECT_TRUE(m.ok()) << m.problem().describe();
        messages = m.value();
        auto s = parse_story_source(story_text, "story.txt");
        EXPECT_TRUE(s.ok()) << s.problem().describe();
        story = s.value().story;
    }
    MessageSet messages;
    ChapterStory story;
};

TEST(DecompileNames, AreMadeUpFromTheDataByTheirRules) {
    const Chapter c;
    const StoryNames names = complete_names({}, &c.story, &c.messages);
    using Names = std::map<int, std::string>;
    // First three words; a keyword (end) and a second hold_out_a take a suffix; the empty message none.
    EXPECT_EQ(names.messages, (Names{{4, "dusk_wren_chart"},
                                     {5, "end_2"},
                                     {7, "hold_out_a"},
                                     {8, "hold_out_a_2"},
                                     {9, "then_pip_then"}}));
    // The name a thread's pages use most where no sentence begins; none: actor_N.
    EXPECT_EQ(names.actors, (Names{{1, "wren"}, {2, "pip"}, {3, "actor_3"}}));
    // Its message's words, else its actor and page.
    EXPECT_EQ(
        names.scenes,
        (Names{
            {0, "dusk_wren_chart"}, {1, "end_2"}, {2, "wren_3"}, {10, "then_pip_then"}, {20, "actor_3_1"}}));
    // What sets it first: a scene, a choice by its message; nothing: flag_N.
    EXPECT_EQ(
        names.flags,
        (Names{
            {3, "saw_dusk_wren_chart"}, {4, "chose_hold_out_a"}, {5, "chose_hold_out_a_2"}, {6, "flag_6"}}));
    EXPECT_EQ(names.hotspots, (Names{{5, "continue"}, {6, "confirm"}, {7, "wren_pip"}, {8, "hotspot_8"}}));
    // A portrait by its actor, then the first scene that shows it, then its image set.
    EXPECT_EQ(names.pictures, (Names{{1, "wren"}, {2, "pip"}, {3, "actor_3"}, {8, "end_2"}, {9, "set_50"}}));
}

TEST(DecompileNames, KeepTheRecordsNamesAndGiveNoneOfThemTwice) {
    const Chapter c;
    StoryNames recorded;
    recorded.actors = {{2, "wren"}};  // the author's wren is actor 2: actor 1 has no other name to take
    recorded.messages = {{7, "offer"}};
    recorded.scenes = {{1, "dusk_wren_chart"}};
    const StoryNames names = complete_names(recorded, &c.story, &c.messages);
    EXPECT_EQ(names.actors.at(2), "wren");
    EXPECT_EQ(names.actors.at(1), "actor_1");
    EXPECT_EQ(names.messages.at(7), "offer");
    EXPECT_EQ(names.messages.at(8), "hold_out_a");
    EXPECT_EQ(names.scenes.at(1), "dusk_wren_chart");
    EXPECT_EQ(names.scenes.at(0), "dusk_wren_chart_2");
    EXPECT_EQ(names.flags.at(4), "chose_offer");
}

}  // namespace
}  // namespace morvantis::kit
