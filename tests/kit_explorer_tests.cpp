// The explorer on small stories: each finding kind on a story made to show it, and the key scripts it
// writes played by the real program.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "game/story/chapter0_tables.h"
#include "kit/explorer.h"
#include "kit/output_files.h"
#include "kit/story_source.h"
#include "support/test_rig.h"
#include "support/tool_run.h"

namespace morvantis::kit {
namespace {

// The panel of the demo comic: continue, the choices, the actors, and actor hotspot 7 for actor 1.
// Actor 2 and its hotspot 8 come with the stories that need them.
const std::string panel = R"(
actor 1 hero first-scene 0
hotspot 1 at 70,144 to 78,168
hotspot 2 at 70,168 to 78,193
hotspot 3 at 56,144 to 65,168
hotspot 4 at 56,168 to 65,193
hotspot 5 at 8,144 to 65,193
hotspot 6 at 78,144 to 311,193
hotspot 7 at 152,60 to 215,115 actors hero
)";

ChapterExploration explore(const std::string& story, std::size_t max_states = 100000,
                           const std::function<void(ExploreChapter&)>& more = {}) {
    auto source = parse_story_source(panel + story, "story.txt");
    EXPECT_TRUE(source.ok()) << source.problem().describe();
    ExploreChapter chapter;
    chapter.chapter = 1;
    if (!source.ok()) return {};
    chapter.story = source.value().story;
    chapter.take_source(source.value(), "story.txt");
    if (more) more(chapter);
    return explore_chapter(chapter, {}, {.max_states = max_states}, true);
}

std::vector<std::string> problems(const ChapterExploration& e) {
    std::vector<std::string> out;
    for (const ExploreFinding& f : e.findings)
        if (!f.note) out.push_back(f.where + ": " + f.text);
    return out;
}

bool has_finding(const ChapterExploration& e, bool note, const std::string& where, const std::string& text) {
    return std::any_of(e.findings.begin(), e.findings.end(), [&](const ExploreFinding& f) {
        return f.note == note && f.where.find(where) != std::string::npos &&
               f.text.find(text) != std::string::npos;
    });
}

std::string all(const ChapterExploration& e) {
    std::string s;
    for (const ExploreFinding& f : e.findings)
        s += (f.note ? "note: " : "problem: ") + f.where + ": " + f.text + "\n";
    return s;
}

// Scene 0 offers a choice, scene 1 is the closing page, applied at once.
const std::string clean_story = R"(
scene 0
  show message 4 picture 10
  choice message 5 pass hero:2
scene 1
  show message 6
  choice message 7 pass hero:end
)";

TEST(Explorer, AStoryThatEndsOnAWaitingPageHasNoProblem) {
    const ChapterExploration e = explore(clean_story);
    EXPECT_TRUE(problems(e).empty()) << all(e);
    EXPECT_TRUE(e.can_end);
    // Actor hotspot, continue, confirm, continue, confirm.
    EXPECT_EQ(e.walkthrough, (std::vector<std::uint16_t>{7, 5, 6, 5, 6}));
}

TEST(Explorer, AClosingPageWithoutAChoiceMessageIsNeverOnTheScreen) {
    // Scene 0 is applied at once too, but the game then waits with it on the screen; a page reached
    // right after a confirmed choice would be shown before it is played.
    const ChapterExploration e = explore(R"(
scene 0
  show message 4
  choice pass hero:2
scene 1
  show message 11 picture 7
  choice pass hero:end
)");
    EXPECT_TRUE(has_finding(e, false, "scene 1 (story.txt:",
                            "(message 11, picture 7) is never on the screen while the game waits"))
        << all(e);
    EXPECT_FALSE(has_finding(e, false, "scene 0", "never on the screen")) << all(e);
}

TEST(Explorer, AChoiceIntoAPageThatNeverMovesOnIsASoftLockUnlessMarked) {
    const std::string story = R"(
scene 0
  show message 4
  choice message 5 pass hero:end
  choice message 6 pass hero:2
scene 1
  show message 7
  choice pass hero:2
)";
    const ChapterExploration e = explore(story);
    // The shortest way there: start the hero, play the page, next choice, confirm.
    EXPECT_TRUE(
        has_finding(e, false, "scene 1 (story.txt:",
                    "the chapter can no longer end once choice 2 of scene 0 leads to this page (message 7), "
                    "after pick hero (pick:7), continue to page 1 of hero (pick:5), next choice (pick:2), "
                    "choose choice 2 (pick:6)"))
        << all(e);
    EXPECT_EQ(e.findings.front().picks, (std::vector<std::uint16_t>{7, 5, 2, 6}));

    const ChapterExploration marked = explore(story + "  dead-end\n");
    EXPECT_TRUE(problems(marked).empty()) << all(marked);
    EXPECT_TRUE(has_finding(marked, true, "scene 1", "marked as meant")) << all(marked);
}

TEST(Explorer, ASoftLocksPicksAreToldByTheNamesOfWhatTheyPick) {
    // The hero's second choice strands him; the helper's hotspot 8 is the way in.
    const std::string story = R"(
actor 2 helper first-scene 10
hotspot 8 at 16,60 to 60,115 actors helper
scene 10
  show message 8
  choice message 5 pass helper:end
  choice message 6 pass helper:2
scene 11
  show message 7
  choice pass helper:2
)";
    const struct {
        std::string names;
        std::function<void(ExploreChapter&)> more;
        std::string picks;
    } cases[] = {
        {"the source's",
         {},
         "after pick helper (pick:8), continue to page 1 of helper (pick:5), next choice (pick:2), choose "
         "choice 2"},
        {"the choice's words before its name",
         [](ExploreChapter& c) {
             c.names.messages = {{6, "down"}};
             c.message_words = {{6, "Go down the well"}};
         },
         "next choice (pick:2), choose \"Go down the well\" (choice 2, pick:6)"},
        {"the choice's message name",
         [](ExploreChapter& c) {
             c.names.messages = {{6, "down"}};
         },
         "choose down (choice 2, pick:6)"},
        {"the record's, when the source has none",
         [](ExploreChapter& c) {
             c.names = {};
             c.recorded_names.actors = {{2, "owl"}};
         },
         "after pick owl (pick:8), continue to page 1 of owl (pick:5)"},
        {"a hotspot's own name",
         [](ExploreChapter& c) {
             c.names.hotspots = {{8, "well"}};
         },
         "after pick well (helper, pick:8), continue to page 1 of helper (pick:5)"},
        {"a page by its scene's name",
         [](ExploreChapter& c) {
             c.names.scenes = {{10, "nest"}};
         },
         "after pick helper (pick:8), continue to nest (pick:5), next choice (pick:2)"},
        {"none: numbers", [](ExploreChapter& c) { c.names = {}; },
         "after pick actor 2 (pick:8), continue to page 1 of actor 2 (pick:5), next choice (pick:2), choose "
         "choice 2 (pick:6)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names);
        const ChapterExploration e = explore(story, 100000, c.more);
        EXPECT_TRUE(has_finding(e, false, "scene 11 (story.txt:", c.picks)) << all(e);
    }
}

TEST(Explorer, AFindingNamesItsScenesMessagesAndPicturesBesideTheirNumbers) {
    // Scene 1 strands the hero; scene 2's page waits for a flag nothing sets; scene 30 no thread shows.
    const std::string story = R"(
flag key 1
scene 0
  show message 4
  choice message 5 pass hero:end
  choice message 6 pass hero:2
  choice message 11 pass hero:3
scene 1
  show message 7
  choice pass hero:2
scene 2
  requires key
  show message 8 picture 9
  otherwise message 10
scene 30
  show message 9
)";
    const auto named = [](ExploreChapter& c) {
        c.names.scenes = {{0, "quay"}, {1, "well"}, {30, "attic"}};
        c.names.messages = {{6, "go_down"}, {7, "dark"}, {11, "open"}};
        c.names.pictures = {{9, "rope"}};
    };
    const ChapterExploration numbers = explore(story);
    const ChapterExploration names = explore(story, 100000, named);
    const struct {
        std::string where, by_number, by_name;
    } cases[] = {
        {"scene 1 (story.txt:",
         "the chapter can no longer end once choice 2 of scene 0 leads to this page (message 7), after ",
         "the chapter can no longer end once choice 2 (go_down) of scene 0 (quay) leads to this page, "
         "message 7 "
         "(dark), after "},
        {"scene 30", "never reached: no thread shows this scene",
         "never reached: no thread shows scene 30 (attic)"},
        {"scene 2", "its page (message 8, picture 9) is never shown",
         "its page, message 8 with picture 9 (rope), is never shown"},
        // Only what has a name gains one. Without the key scene 2 shows its second page.
        {"scene 2", "once choice 3 of scene 0 leads to this page (message 10), after",
         "once choice 3 (open) of scene 0 (quay) leads to this page (message 10), after"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(has_finding(numbers, false, c.where, c.by_number)) << all(numbers);
        EXPECT_TRUE(has_finding(names, false, c.where, c.by_name)) << all(names);
    }
}

// The line of the source (the panel, then `story`) that begins with `text`.
int line_of(const std::string& story, const std::string& text) {
    const std::string source = panel + story;
    const std::size_t at = source.find("\n" + text);
    EXPECT_NE(at, std::string::npos) << text;
    return at == std::string::npos ? 0
                                   : int(std::count(source.begin(), source.begin() + long(at) + 1, '\n')) + 1;
}

TEST(Explorer, AFindingOfAPageNamesTheVersionShownAndItsLine) {
    // Choice 2 leads the hero to the well and leaves him there; he has the key when the choice or the
    // quay gives it. Without it the well shows its second page, told at the otherwise clause's line;
    // without that clause the page is empty, told at the scene's.
    const auto story = [](const std::string& choice_sets, const std::string& quay_sets,
                          const std::string& otherwise = "  otherwise message 8 picture 10\n") {
        return "flag key 1\n"
               "scene 0 quay\n"
               "  show message 4\n" +
               quay_sets +
               "  choice message 5 pass hero:end\n"
               "  choice message 6 pass hero:2" +
               choice_sets +
               "\n"
               "scene 1 well\n"
               "  requires key\n"
               "  show message 7 picture 9\n" +
               otherwise + "  choice pass hero:2\n";
    };
    const auto named = [](ExploreChapter& c) { c.names.messages = {{7, "lit"}, {8, "shut"}}; };
    const struct {
        std::string what, story;
        std::function<void(ExploreChapter&)> more;
        std::string text, line;
    } cases[] = {
        {"a soft lock on the second page",
         story("", ""),
         {},
         "once choice 2 of scene 0 (quay) leads to this page (message 8), after",
         "  otherwise"},
        {"a soft lock on the second page, by its message's name", story("", ""), named,
         "leads to this page, message 8 (shut), after", "  otherwise"},
        {"a soft lock on the second page when it is empty", story("", "", ""), named,
         "once choice 2 of scene 0 (quay) leads to this page (an empty page: its requires has no otherwise), "
         "after",
         "scene 1"},
        {"a soft lock on the first page", story(" sets key", ""), named,
         "leads to this page, message 7 (lit), after", "scene 1"},
        {"the first page never shown",
         story("", ""),
         {},
         "its page (message 7, picture 9) is never shown",
         "scene 1"},
        {"the second page never shown",
         story("", "  sets key\n"),
         {},
         "its page while a required flag is missing (message 8, picture 10) is never shown",
         "  otherwise"},
        {"the second page never shown, by name", story("", "  sets key\n"), named,
         "its page while a required flag is missing, message 8 (shut) with picture 10, is never shown",
         "  otherwise"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ChapterExploration e = explore(c.story, 100000, c.more);
        const auto found = std::find_if(e.findings.begin(), e.findings.end(), [&](const ExploreFinding& f) {
            return f.text.find(c.text) != std::string::npos;
        });
        ASSERT_NE(found, e.findings.end()) << all(e);
        const int line = line_of(c.story, c.line);
        EXPECT_EQ(found->where, "chapter 1 scene 1 (story.txt:" + std::to_string(line) + ")");
        EXPECT_EQ(found->line, line);  // what the studio's findings list shows
        EXPECT_EQ(found->record, "scene 1");
    }
}

// A finding of one choice is told at that choice's line: a choice the loop never offers (the quay's
// first choice ends the chapter as it shows the well, whose loop never opens), a flag only a choice
// requires, and a soft lock by a choice that leads to no page. A flag the scene requires too is the
// scene's; a soft lock on a page is that page's (above).
TEST(Explorer, AFindingOfAChoiceIsToldAtItsLine) {
    const auto story = [](const std::string& scene_requires,
                          const std::string& second =
                              "  choice message 6 requires key pass hero:end fail hero:end\n") {
        return "actor 2 helper first-scene 10\n"
               "flag key 1\n"
               "scene 0 quay\n" +
               scene_requires +
               "  show message 4\n"
               "  otherwise message 9\n"
               "  choice message 5 pass hero:2 helper:end\n" +
               second +
               "scene 1 well\n"
               "  show message 7\n"
               "  choice message 10 pass hero:end\n"
               "  choice message 11 pass hero:end\n";
    };
    const struct {
        std::string what, story, text, line;
        int scene;
    } cases[] = {
        {"a first choice never offered", story(""), "choice 1 (message 10) is never offered",
         "  choice message 10", 1},
        {"a second choice never offered", story(""), "choice 2 (message 11) is never offered",
         "  choice message 11", 1},
        {"a flag only a choice requires", story(""), "flag 1 (key) is required but never set",
         "  choice message 6", 0},
        {"a soft lock by a move to no page", story("", "  choice message 6 pass hero:0\n"),
         "once choice 2 of scene 0 (quay) leads here, after", "  choice message 6", 0},
        {"a flag the scene requires too", story("  requires key\n"), "flag 1 (key) is required but never set",
         "scene 0", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ChapterExploration e = explore(c.story);
        const auto found = std::find_if(e.findings.begin(), e.findings.end(), [&](const ExploreFinding& f) {
            return f.text.find(c.text) != std::string::npos;
        });
        ASSERT_NE(found, e.findings.end()) << all(e);
        const int line = line_of(c.story, c.line);
        const std::string record = "scene " + std::to_string(c.scene);
        EXPECT_EQ(found->where, "chapter 1 " + record + " (story.txt:" + std::to_string(line) + ")");
        EXPECT_EQ(found->line, line);
        EXPECT_EQ(found->record, record);
    }
}

TEST(Explorer, AThreadThatNeitherEndsNorMovesAnotherIsAProblem) {
    const std::string helper = R"(
actor 2 helper first-scene 10
hotspot 8 at 16,60 to 60,115 actors helper
)";
    const ChapterExploration e = explore(helper + clean_story + R"(
scene 10
  show message 8
  choice pass helper:1
)");
    EXPECT_TRUE(has_finding(e, false, "actor 2", "actor 2 (helper)'s thread never reaches the end marker"))
        << all(e);

    // The same thread setting a flag the hero's page needs prepares the end: no problem.
    const ChapterExploration helping = explore(helper + R"(
flag ready 1
scene 0
  requires ready
  show message 4
  otherwise message 9
  choice message 5 pass hero:end
scene 10
  show message 8
  sets ready
  choice pass helper:1
)");
    EXPECT_TRUE(problems(helping).empty()) << all(helping);
}

TEST(Explorer, AFlagRequiredButNeverSetIsAProblemAndItsPageNeverShows) {
    const ChapterExploration e = explore(R"(
flag key 1
scene 0
  show message 4
  choice message 5 requires key pass hero:end fail hero:2
  choice message 6 pass hero:end
scene 1
  requires key
  show message 7
  otherwise message 8
)");
    EXPECT_TRUE(has_finding(e, false, "scene 0", "flag 1 (key) is required but never set")) << all(e);
    EXPECT_TRUE(has_finding(e, false, "scene 1", "its page (message 7, picture 0) is never shown")) << all(e);
}

TEST(Explorer, AChapterThatCannotEndAndUnreachedScenesAreProblems) {
    const ChapterExploration e = explore(R"(
scene 0
  show message 4
  choice message 5 pass hero:1
scene 30
  show message 9
)");
    EXPECT_FALSE(e.can_end);
    EXPECT_TRUE(has_finding(e, false, "chapter 1", "the chapter can never end")) << all(e);
    EXPECT_TRUE(has_finding(e, false, "scene 30", "never reached")) << all(e);
    EXPECT_TRUE(e.walkthrough.empty());
}

TEST(Explorer, StopsAtTheStateLimitAndSaysSo) {
    const ChapterExploration e = explore(clean_story, 3);
    EXPECT_EQ(e.states, 3u);
    EXPECT_TRUE(has_finding(e, false, "chapter 1", "stopped at 3 states")) << all(e);
}

// Six threads, each cycling through eleven pages that each set a flag of their own: about 1.3 KB of
// story whose states are every combination of the threads' pages and flags, far more than fit in memory.
std::string six_cycling_threads() {
    std::string s = "hotspot 5 at 8,144 to 65,193\n";
    for (int a = 1; a <= 6; ++a) {
        const int x = 10 + 50 * (a - 1);
        s += "actor " + std::to_string(a) + " first-scene " + std::to_string(11 * (a - 1)) + "\nhotspot " +
             std::to_string(6 + a) + " at " + std::to_string(x) + ",20 to " + std::to_string(x + 40) +
             ",60 actors " + std::to_string(a) + "\n";
    }
    for (int a = 1; a <= 6; ++a)
        for (int p = 1; p <= 11; ++p)
            s += "scene " + std::to_string(11 * (a - 1) + p - 1) + "\n  show message 4\n  sets " +
                 std::to_string(11 * (a - 1) + p) + "\n  choice pass " + std::to_string(a) + ":" +
                 std::to_string(p % 11 + 1) + "\n";
    return s;
}

// Everything an exploration gives, as text, for comparing two.
std::string everything(const ChapterExploration& e) {
    std::string s = all(e) + std::to_string(e.states) + " states, " + std::to_string(e.transitions) +
                    " transitions, walkthrough";
    for (const auto h : e.walkthrough) s += " " + std::to_string(h);
    s += ", tour";
    for (const auto h : e.tour) s += " " + std::to_string(h);
    return s + ", after " + std::to_string(e.current_actor_after) + " " +
           std::to_string(e.current_page_after) + " " + std::to_string(e.current_scene_after);
}

TEST(Explorer, ManyJobsFindWhatOneFindsInTheSameOrder) {
    // Chapter 0's built-in tables (a few thousand states), and a story of far more states cut by the state
    // limit over several slices of the search.
    ExploreChapter builtin;
    builtin.story = {chapter0_actors(), chapter0_image_sets(), chapter0_hotspots(), chapter0_scenes()};
    builtin.builtin = true;
    const auto story = parse_story_source(six_cycling_threads(), "story.txt");
    ASSERT_TRUE(story.ok()) << story.problem().describe();
    ExploreChapter six;
    six.chapter = 1;
    six.story = story.value().story;
    const struct {
        const ExploreChapter* chapter;
        EntryState entry;
        std::size_t max_states;
    } cases[] = {{&builtin, {}, 5'000'000}, {&six, {}, 150'000}, {&six, {3, 1, 22}, 70'000}};
    for (const auto& c : cases) {
        const ChapterExploration one =
            explore_chapter(*c.chapter, c.entry, {.max_states = c.max_states}, true);
        EXPECT_GT(one.states, 2000u);
        for (const std::size_t jobs : {2u, 15u}) {
            const ChapterExploration many =
                explore_chapter(*c.chapter, c.entry, {.max_states = c.max_states, .jobs = jobs}, true);
            EXPECT_EQ(everything(many), everything(one)) << jobs << " jobs";
        }
    }
}

TEST(ExploreCommand, AStoryOfTooManyStatesEndsAtTheMemoryBoundSayingHowToGoFurther) {
    testing::TempDir dir;
    const auto story = parse_story_source(six_cycling_threads(), "story.txt");
    ASSERT_TRUE(story.ok()) << story.problem().describe();
    ASSERT_FALSE(write_output(dir.file("str1.dat"), story_bytes(story.value().story)));
    const std::string data = dir.path().string();
    const struct {
        std::vector<std::string> options;
        int status;
        std::vector<std::string> message;  // its parts, in order
    } cases[] = {
        {{"--max-memory", "2"},
         1,
         {"morvantis-tool: explore stopped in chapter 1 at ",
          " states: its tables reached the memory bound of 2 MB. --max-memory MB lets it go further",
          "--max-states N explores its first N states"}},
        // A state limit whose states cannot fit is refused before anything runs.
        {{"--max-states", "100000000"},
         2,
         {"--max-states 100000000 needs at least ", "more than the memory bound of 1024 MB; raise it"}},
        {{"--max-states", "500000", "--max-memory", "2"}, 2, {"--max-memory, or give at most "}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"explore", data, "--chapter", "1"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const testing::ToolRun run = testing::run_tool_here(arguments);
        EXPECT_EQ(run.status, c.status) << run.err;
        std::size_t at = 0;
        for (const std::string& part : c.message) {
            at = run.err.find(part, at);
            ASSERT_NE(at, std::string::npos) << part << " in " << run.err;
        }
        EXPECT_EQ(run.out, "") << "no findings from a run that did not finish";
    }
}

TEST(Explorer, PickKeysWalkThePointerDiagonallyFirstOntoTheHotspot) {
    auto source = parse_story_source(panel, "story.txt");
    ASSERT_TRUE(source.ok());
    int column = 1, row = 1;
    // Hotspot 7 covers x 152-215, y 60-115: the nearest cell from (1,1) is column 19, row 7.
    const std::string keys = pick_keys(source.value().story.hotspots, {7, 0}, column, row);
    EXPECT_EQ(
        keys,
        "PgDn PgDn PgDn PgDn PgDn PgDn Right Right Right Right Right Right Right Right Right Right Right "
        "Right Enter  # hotspot 7\n"
        "c 0 Space  # back to the chapter's entry\n");
    EXPECT_EQ(column, 19);
    EXPECT_EQ(row, 7);
}

}  // namespace
}  // namespace morvantis::kit
