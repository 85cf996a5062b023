/*
 * Tests how the kit turns a chapter's story from text source into record tables, from tables into
 * file bytes and back, how it checks the tables for faults, and how it draws them as a Graphviz
 * graph. Sources go through parse(), whose story and names are then handed to the checks and the
 * graph. The tables count from zero where the source does not, so actor 8 is actors[7], hotspot 10
 * is hotspots[9] and image set 54 is image_sets[4], while a scene's number is its index. The last
 * tests run the tool itself through the shell and exist only where MORVANTIS_TOOL_BINARY is
 * defined.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "game/story/chapter0_tables.h"
#include "kit/story_analysis.h"
#include "kit/story_graph.h"
#include "kit/story_source.h"
#include "support/test_rig.h"

namespace morvantis::kit {
namespace {

// Builds a new ChapterStory on each call, so a test may change its copy without touching what the
// next test sees.
ChapterStory chapter0() {
    return ChapterStory{chapter0_actors(), chapter0_image_sets(), chapter0_hotspots(), chapter0_scenes()};
}

// A source that does not parse fails the test but does not stop it: the caller gets an empty
// StorySource and goes on, so the first failure printed, with the parser's problem, is the one to
// read. ASSERT_TRUE cannot be used here, because it returns nothing and this function has a value
// to return.
StorySource parse(const std::string& source) {
    auto story = parse_story_source(source, "s.txt");
    EXPECT_TRUE(story.ok()) << story.problem().describe();
    return story.ok() ? story.value() : StorySource{};
}

// Goes from tables to bytes, read tables, source, parsed tables and bytes again, and compares the
// two byte strings, so a field lost by the reader, the printer or the parser shows up without a
// comparison of each record. A failed ASSERT leaves only this helper; the calling test carries on.
void expect_round_trip(const ChapterStory& story) {
    const Bytes file = story_bytes(story);
    auto read = read_story_file(file, "str1.dat");
    ASSERT_TRUE(read.ok());
    const std::string source = print_story_source(read.value());
    auto again = parse_story_source(source, "str1.txt");
    ASSERT_TRUE(again.ok()) << again.problem().describe() << "\n" << source;
    EXPECT_EQ(story_bytes(again.value().story), file) << source;
}

TEST(StorySource, DecompiledTablesCompileToTheSameBytes) {
    expect_round_trip(chapter0());

    // Every field the format has, the spare bytes and the never-drawn sixth picture included.
    ChapterStory odd = chapter0();
    odd.actors[7] = ActorRecord{71, 1, 99, 9};
    odd.actors[8].spare = 3;
    // A count of 7 is above the limit of 5 that check_story reports, and set 53 gets a count of 0.
    // The source therefore has to state such a count itself and cannot leave it to be worked out
    // from the number of picture lines.
    odd.image_sets[4].count = 7;
    odd.image_sets[4].spare = 2;
    odd.image_sets[4].pictures[5] = 44;
    odd.image_sets[3].count = 0;
    // Coordinates are 16-bit words without a sign: -5 is stored as 65531, and the same word must
    // come back however the source writes it.
    odd.hotspots[9].x1.set(std::uint16_t(-5));
    // Both the gaps and the number 25 must survive. Actors can be defined only as 1 to 20, but a
    // hotspot's list may refer to a higher number, which is left for check_story to report.
    odd.hotspots[9].actor_numbers = {0, 3, 0, 0, 25};
    odd.hotspots[9].spare = 1;
    SceneRecord& s = odd.scenes[60];
    // The flag sits in the third slot with empty ones before it. The slot is part of the bytes, so
    // the printed list must mark the two gaps and not move 7 to the front.
    s.required_flags = {0, 0, 7, 0, 0};
    s.positions[1].x.set(65535);
    s.spare0 = 1;
    s.spare4 = 5;
    // Only the third choice has a message, while the first two carry pages and flags. A choice is
    // known by its position, so a choice without a message must still be written, or the third
    // would come back as an earlier one.
    s.choice_messages = {0, 0, 3};
    // A pair with one half zero is not an empty pair. Pairs such as 0 with 5, or 1 with 0, must
    // keep their other half and their slot.
    s.choice_pass_pages[2] = {PagePair{0, 5}, PagePair{}, PagePair{2, 99}, PagePair{}};
    s.choice_fail_pages[0][3] = PagePair{1, 0};
    s.choice_set_flags[1][4] = 255;
    expect_round_trip(odd);
}

TEST(StorySource, NamesAndListsBecomeTheTablesBytes) {
    // The numbers given outright are set aside before the others are handed out: met_gull holds 1,
    // so lamp_lit gets 2 although it is declared first, and door gets 3. The checks below rely on
    // these three numbers.
    const StorySource source = parse(
        "flag lamp_lit\n"
        "flag met_gull 1        # explicit numbers are kept; unnumbered flags take the lowest free ones\n"
        "flag door\n"
        "actor 1 keeper first-scene 0\n"
        "actor 2 gull first-scene 10 page end\n"
        "image-set 51\n"
        "  picture 10 at 112,56\n"
        "  picture 14\n"
        "hotspot 7 at 280,92 to 304,123 actors keeper - gull\n"
        "scene 3\n"
        "  requires - door\n"
        "  show message 9 picture 51\n"
        "  otherwise message 5 at 8,-1\n"
        "  sets lamp_lit met_gull\n"
        "  choice message 40 requires door pass keeper:4 gull:end fail - keeper:0 sets 11\n"
        "  choice message 41\n");
    const ChapterStory& t = source.story;
    EXPECT_EQ(source.names.flags.at(2), "lamp_lit");
    EXPECT_EQ(source.names.flags.at(1), "met_gull");
    EXPECT_EQ(source.names.flags.at(3), "door");
    EXPECT_EQ(t.actors[1].first_scene, 10);
    // The word "end" is stored as page 99.
    EXPECT_EQ(t.actors[1].page, 99);
    // No count is written in this source, so it comes from the two picture lines. The second
    // picture gives no position, which is allowed.
    EXPECT_EQ(t.image_sets[1].count, 2);
    EXPECT_EQ(t.image_sets[1].pictures[1], 14);
    EXPECT_EQ(t.image_sets[1].picture_x[0].get(), 112);
    EXPECT_EQ(t.hotspots[6].x2.get(), 304);
    // A dash leaves its slot at zero, so "keeper - gull" puts actor 2 in the third slot, not the
    // second.
    EXPECT_EQ(t.hotspots[6].actor_numbers, (std::array<std::uint8_t, 5>{1, 0, 2, 0, 0}));
    const SceneRecord& s = t.scenes[3];
    EXPECT_EQ(s.required_flags, (std::array<std::uint8_t, 5>{0, 3, 0, 0, 0}));
    EXPECT_EQ(s.alternatives[0].message, 9);
    EXPECT_EQ(s.alternatives[0].picture, 51);
    // The source's -1 wraps to 0xFFFF in the 16-bit field.
    EXPECT_EQ(s.positions[1].y.get(), 0xFFFF);
    // Flags keep the order they are written in: lamp_lit is 2 and met_gull is 1, and they are not
    // sorted.
    EXPECT_EQ(s.set_flags, (std::array<std::uint8_t, 5>{2, 1, 0, 0, 0}));
    EXPECT_EQ(s.choice_messages, (std::array<std::uint8_t, 3>{40, 41, 0}));
    EXPECT_EQ(s.choice_required_flags[0][0], 3);
    EXPECT_EQ(s.choice_pass_pages[0][1].actor, 2);
    EXPECT_EQ(s.choice_pass_pages[0][1].page, 99);
    // The dash after "fail" takes the first slot, so keeper:0 is in the second and the first pair
    // keeps actor 0.
    EXPECT_EQ(s.choice_fail_pages[0][1].actor, 1);
    EXPECT_EQ(s.choice_fail_pages[0][0].actor, 0);
    EXPECT_EQ(s.choice_set_flags[0][0], 11);
}

// Lines and columns count from 1, and the column is that of the word at fault: in "  sets 1 2 3 4
// 5 6" the sixth flag stands at column 18. A limit is reported at the first item beyond it, not at
// the start of the line.
TEST(StorySource, BadSourcesNameTheLineAndColumn) {
    const struct {
        std::string source;
        std::string problem;
    } cases[] = {
        {"scene 72\n", "s.txt:1:7: a scene index must be 0 to 71, not 72"},
        {"actor 21\n", "s.txt:1:7: an actor number must be 1 to 20, not 21"},
        {"image-set 49\n", "s.txt:1:11: an image-set number must be 50 to 54"},
        {"scene 1\nscene 1\n", "s.txt:2:1: scene 1 is already given on line 1"},
        {"scene 1\n  requires lamp\n", "s.txt:2:12: \"lamp\" is neither a flag number nor a flag's name"},
        {"scene 1\n  sets 1 2 3 4 5 6\n", "s.txt:2:18: a flag list holds five flags at most"},
        {"scene 1\n  choice pass 1:2 2:3 3:4 4:5 5:6\n", "s.txt:2:31: a choice moves four pages at most"},
        {"scene 1\n  choice pass 1 2\n", "s.txt:2:17: expected \":\" here"},
        {"scene 1\n  choice pass ghost:2\n", "s.txt:2:15: \"ghost\" is neither an actor number"},
        {"scene 1\n  choice\n  choice\n  choice\n  choice\n",
         "s.txt:5:3: a scene offers three choices at most"},
        {"scene 1\n  show message 300\n", "s.txt:2:16: a message number must be 0 to 255, not 300"},
        {"scene 1\n  show message 3 message 4\n", "s.txt:2:18: message is given twice"},
        {"scene 1\n  picture 3\n", "s.txt:2:3: \"picture\" in a scene"},
        {"  picture 3\n", "s.txt:1:3: \"picture\" here: expected flag, actor"},
        {"hotspot 7 at 1,2 3,4\n", "s.txt:1:18: expected \"to\" here"},
        {"hotspot 7 at 1,2 to 3\n", "s.txt:1:22: expected \",\" here"},
        {"flag a 3\nflag b 3\n", "s.txt:2:6: flag 3 has a name already"},
        {"flag scene\n", "s.txt:1:6: \"scene\" is not a name"},
        {"flag a 256\n", "s.txt:1:8: a flag number must be 1 to 255"},
        {"image-set 50\n  picture 1\n  picture 2\n  picture 3\n  picture 4\n  picture 5\n  picture 6 at "
         "1,1\n",
         "s.txt:7:3: the sixth picture number of a set has no position"},
    };
    for (const auto& c : cases) {
        auto story = parse_story_source(c.source, "s.txt");
        ASSERT_FALSE(story.ok()) << c.problem;
        // Only the start of the message is compared, so a case may leave out the longer
        // explanation that follows, such as the list of words expected.
        EXPECT_EQ(story.problem().describe().substr(0, c.problem.size()), c.problem);
    }
}

// A file one byte too long is refused just as a short one is. For the short file the problem is
// placed at byte 8000, where its data ends.
TEST(StoryFile, OnlyWholeStoryFilesAreRead) {
    auto short_file = read_story_file(Bytes(8000, 0), "str2.dat");
    ASSERT_FALSE(short_file.ok());
    EXPECT_EQ(short_file.problem().describe(),
              "str2.dat: byte 8000: a story file holds 8164 bytes, this one 8000");
    EXPECT_FALSE(read_story_file(Bytes(8165, 0), "str2.dat").ok());
}

// Flattens each finding into one string and keeps the order of check_story. The "note: " mark is
// part of the string, so a fault that turns into a note, or the reverse, fails the comparison.
std::vector<std::string> findings(const ChapterStory& story, const StoryNames& names = {}) {
    std::vector<std::string> out;
    for (const StoryFinding& f : check_story(story, names))
        out.push_back(f.record + ": " + (f.note ? "note: " : "") + f.text);
    return out;
}

TEST(StoryCheck, TheBuiltInChapterKeepsEveryLimitAndSetsEveryFlagItNeeds) {
    // Its threads of actors 1, 3 and 4 only set flags for others and stop: notes, not faults; only
    // actor 2's thread ends the chapter.
    const std::string never =
        "note: the thread can never reach the end marker: no page move it leads to gives any "
        "actor page end; it sets ";
    EXPECT_EQ(
        findings(chapter0()),
        (std::vector<std::string>{
            "actor 1: " + never + "flag 4, flag 8, flag 10, flag 11, flag 20 that scenes require",
            "actor 3: " + never + "flag 14, flag 17, flag 21 that scenes require",
            "actor 4: " + never + "flag 6, flag 13, flag 15, flag 16, flag 18, flag 19 that scenes require",
        }));
}

TEST(StoryCheck, HotspotsThePlayerCannotUseAreProblems) {
    // The base for all cases: hotspot 7 starts a thread, and its scene offers a choice with a
    // message. That makes hotspots 1, 2, 5 and 6 necessary, so each case has to supply them or
    // expect them to be reported missing.
    const std::string panel =
        "actor 1 first-scene 0\n"
        "hotspot 7 at 152,60 to 215,115 actors 1\n"
        "scene 0\n  show message 4\n  choice message 5 pass 1:end\n";
    // In the last case, hotspot 11 spans x 300 to 303, but the pointer's points there are 299
    // (column 37) and 307 (column 38), so none falls inside. Hotspot 12 does contain a point,
    // 163,77 from column 20 and row 9, but it lies within hotspot 7 as well, and the earlier
    // hotspot takes it.
    const struct {
        std::string hotspots;
        std::vector<std::string> expected;
    } cases[] = {
        {"hotspot 1 at 70,144 to 78,168\nhotspot 2 at 70,168 to 78,193\nhotspot 5 at 8,144 to 65,193\n"
         "hotspot 6 at 78,144 to 311,193\n",
         {}},
        {"hotspot 1 at 70,144 to 78,168\nhotspot 2 at 70,168 to 78,193\nhotspot 6 at 78,144 to 311,193\n",
         {"hotspot 5: is missing: without continue no started thread can be played"}},
        {"hotspot 5 at 8,144 to 65,193\n",
         {"hotspot 1: is missing: a scene offers choices, and this shows the previous one",
          "hotspot 2: is missing: a scene offers choices, and this shows the next one",
          "hotspot 6: is missing: a scene offers choices, and this confirms one"}},
        {"hotspot 1 at 70,144 to 78,168\nhotspot 2 at 70,168 to 78,193\nhotspot 5 at 8,144 to 65,193\n"
         "hotspot 6 at 78,144 to 311,193\nhotspot 9 at 100,100 to 10,10\nhotspot 10 at 250,10 to 400,300\n"
         "hotspot 11 at 300,0 to 303,4\nhotspot 12 at 160,70 to 170,80\n",
         {"hotspot 9: is inverted (100,100 to 10,10): the first corner must be the top left",
          "hotspot 10: reaches outside the 320 x 200 screen (250,10 to 400,300)",
          "hotspot 11: no pointer cell picks it (300,0 to 303,4): the pointer's point is at x 8c+3, y 8r+5 "
          "for columns 1-38 and rows 1-23, and an earlier hotspot wins where they overlap",
          "hotspot 12: no pointer cell picks it (160,70 to 170,80): the pointer's point is at x 8c+3, y 8r+5 "
          "for columns 1-38 and rows 1-23, and an earlier hotspot wins where they overlap"}},
    };
    for (const auto& c : cases) {
        // The hotspots are added after the scene, which works because a record's line ends the
        // scene before it and records may come in any order.
        const StorySource source = parse(panel + c.hotspots);
        std::vector<std::string> found;
        for (const StoryFinding& f : hotspot_problems(source.story))
            found.push_back(f.record + ": " + f.text);
        EXPECT_EQ(found, c.expected) << c.hotspots;
    }
}

TEST(StoryCheck, FindsEveryPlantedFault) {
    // The keeper's page 2 is scene 0 + 2 - 1 = 1, which moves on to the end, so actor 1 has no
    // finding. The gull starts at scene 70, whose only move, gull:1, leads back to 70, so its
    // thread goes round for ever. No choice here has a message, and the lack of hotspots 1, 2 and
    // 6 is not reported, unlike in the test above.
    const StorySource source = parse(
        "flag lamp 4\n"
        "actor 1 keeper first-scene 0\n"
        "actor 2 gull first-scene 70\n"
        "image-set 52\n"
        "  count 6\n"
        "  picture 60 at 0,0\n"
        "hotspot 7 at 152,60 to 215,115 actors keeper 22\n"
        "hotspot 8 at 16,60 to 60,115 actors gull\n"
        "scene 0\n"
        "  requires lamp\n"
        "  show message 1 picture 77\n"
        "  choice pass keeper:2 23:1 gull:5\n"
        "scene 1\n"
        "  show message 2\n"
        "  choice pass keeper:end\n"
        "scene 30\n"
        "  show message 3\n"
        "scene 70\n"
        "  show message 4\n"
        "  choice pass gull:1\n");
    const std::vector<std::string> found = findings(source.story, source.names);
    // The order counts too, since the whole list is compared. Actor 2's line is a problem and not
    // a note: its thread sets no flag, whereas the endless threads of the built-in chapter set
    // flags that scenes require.
    const std::vector<std::string> expected = {
        "image-set 52: count 6 is above 5",
        "image-set 52 picture 1: picture 60 is above 54",
        "hotspot 7: actor 22 is not 1-20",
        "scene 0 show: picture 77 is above 54",
        "scene 0 choice 1 pass: actor 23 is not 1-20",
        "scene 0 choice 1 pass: actor 2 (gull) page 5 is scene 74 (first scene 70 + page - 1); the scene "
        "table ends at 71",
        "hotspot 5: is missing: without continue no started thread can be played",
        "scene 0: flag 4 (lamp) is required, but no scene or choice sets it",
        "scene 30: no thread can reach this scene",
        "actor 2 (gull): the thread can never reach the end marker: no page move it leads to gives any actor "
        "page end",
    };
    EXPECT_EQ(found, expected);
}

TEST(StoryGraph, DrawsThreadsMovesAndFlags) {
    // Page 2 of a thread that starts at scene 0 is scene 1, while page 0 and page end lead to the
    // stop and end nodes instead of a scene. Scene 0 sets the lamp flag and scene 1 requires it,
    // which gives the dotted arrow; the fail move gives the dashed one.
    const StorySource source = parse(
        "flag lamp\n"
        "actor 1 keeper first-scene 0\n"
        "hotspot 7 at 0,0 to 9,9 actors keeper\n"
        "scene 0\n  show message 1\n  sets lamp\n  choice message 2 requires lamp pass keeper:2 fail "
        "keeper:0\n"
        "scene 1\n  requires lamp\n  show message 3\n  choice pass keeper:end\n");
    const std::string dot = story_graph_dot(source.story, source.names);
    for (const std::string part : {
             "digraph story {",
             "subgraph cluster_actor1 {\n    label=\"actor 1 (keeper)\";\n    scene0;\n    scene1;\n  }",
             "hotspot7 -> scene0 [label=\"actor 1 (keeper)\"];",
             "scene0 -> scene1 [label=\"choice 1\\nactor 1 (keeper) page 2\"];",
             "scene0 -> stop1 [label=\"choice 1 fail\\nactor 1 (keeper) page 0\", style=dashed];",
             "scene1 -> end [label=\"choice 1\\nactor 1 (keeper) page end\"];",
             "scene0 -> scene1 [style=dotted, color=blue, label=\"flag 1 (lamp)\"];",
         })
        EXPECT_NE(dot.find(part), std::string::npos) << part << "\n" << dot;
    EXPECT_EQ(dot.substr(dot.size() - 2), "}\n");
    EXPECT_NE(dot.find("scene0 [label=\"scene 0\\nmessage 1"), std::string::npos) << dot;

    // With the chapter's messages, each box shows its page's first words and its picture.
    auto messages = parse_message_source(
        "[1]\n{at 18,10}{colour 14}The lamp is cold.\nThe keeper climbs the stair, slowly, in the dark.\n"
        "[2]\nLight it?\n[3]\n{at 18,10}Ärger!\n",
        "m.txt");
    ASSERT_TRUE(messages.ok()) << messages.problem().describe();
    const StorySource pictured = parse(
        "actor 1 keeper first-scene 0\n"
        "scene 0\n  show message 1 picture 12\n  otherwise message 3\n  choice pass keeper:end\n");
    // The messages are passed as a pointer, and without them the box shows the message's number,
    // as checked above. Message 1 is cut after "the", at 39 characters, because "stair," would
    // bring it to 46; its line break counts as a space.
    const std::string words = story_graph_dot(pictured.story, pictured.names, &messages.value());
    EXPECT_NE(words.find("scene0 [label=\"scene 0\\n\\\"The lamp is cold. The keeper climbs the...\\\"\\n"
                         "picture 12\\notherwise \\\"\xc3\x84rger!\\\"\""),
              std::string::npos)
        << words;
}

// The limit counts the text without the three dots: "One two three" is exactly 13 characters and
// stays whole at 13, but at 12 the cut goes back to the end of "two". A first word longer than the
// limit is cut inside, and a message of layout codes alone gives an empty text.
TEST(StoryGraph, MessageWordsAreThePlainTextCut) {
    const struct {
        const char* source;
        std::size_t most;
        const char* words;
    } cases[] = {
        {"Short.", 40, "Short."},
        {"{at 20,3}{colour 12}Two{nl}lines   here", 40, "Two lines here"},
        {"One two three four", 13, "One two three..."},
        {"One two three four", 12, "One two..."},
        {"Fa\u00e7ade \u00c4rger", 40, "Façade Ärger"},
        {"Unbreakable", 6, "Unbrea..."},
        {"{at 18,10}", 40, ""},
    };
    for (const auto& c : cases) {
        // The words are taken from the compiled message, so each source has to compile first.
        auto message = compile_message_text(c.source);
        ASSERT_TRUE(message.ok()) << c.source << ": " << message.problem().describe();
        EXPECT_EQ(message_words(message.value(), c.most), c.words) << c.source;
    }
}

#ifdef MORVANTIS_TOOL_BINARY
// The tool itself, with `dot` found on the PATH or not.
TEST(StoryGraph, DrawsThroughGraphvizOrSaysHowToGetIt) {
    testing::TempDir dir;
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the tool reads it.
    std::ofstream(dir.file("story.txt")) << "actor 1 keeper first-scene 0\nscene 0\n  show message 1\n"
                                            "  choice pass keeper:end\n";
    std::ofstream(dir.file("messages.txt")) << "[1]\nThe lamp is cold.\n";
    const std::string graph = std::string(MORVANTIS_TOOL_BINARY) + " story graph " + dir.file("story.txt") +
                              " " + dir.file("g.dot") + " --messages " + dir.file("messages.txt") +
                              " --svg " + dir.file("g.svg") + " 2>" + dir.file("err");
    // The empty search path applies to the tool alone, because the shell finds env with its own
    // PATH. The tool must fail for want of dot but still leave the graph's text behind, and this
    // half runs on every machine.
    const int without = std::system(("env PATH=/nonexistent " + graph).c_str());
    EXPECT_EQ(WEXITSTATUS(without), 1);
    EXPECT_NE(testing::read_text_file(dir.file("err")).find("scripts/install-deps --authoring"),
              std::string::npos);
    EXPECT_NE(testing::read_text_file(dir.file("g.dot")).find("The lamp is cold."), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.file("g.svg")));
    // The skip leaves the test here, so only the drawing itself goes unchecked where Graphviz is
    // absent.
    if (std::system("command -v dot >/dev/null 2>&1") != 0) GTEST_SKIP() << "Graphviz is not installed";
    const int with = std::system(graph.c_str());
    EXPECT_EQ(WEXITSTATUS(with), 0) << testing::read_text_file(dir.file("err"));
    EXPECT_NE(testing::read_text_file(dir.file("g.svg")).find("The lamp is cold."), std::string::npos);
}

// Every output of the story map goes through the kit's writer, as OUT.dot does: a FIFO or a device is
// refused before anything is written, "-" is standard output for one output alone, and no name is
// handed to dot, so one that looks like an option is a file like any other.
TEST(StoryGraph, EveryOutputGoesThroughTheKitsWriter) {
    struct Case {
        const char* name;
        std::string outputs;  // after "story graph story.txt", in the scratch folder
        int status;
        std::string says;                                        // on standard error
        std::vector<std::pair<std::string, std::string>> files;  // a file and what it starts with
        std::vector<std::string> absent;
        // Last and with a default, so that a row without expectations for standard output can
        // leave it out.
        std::string standard_output = "";  // what it starts with
    };
    const Case cases[] = {
        {"a FIFO for the drawing", "g.dot --png fifo", 1, "fifo: cannot write: is a FIFO", {}, {"g.dot"}},
        {"a device for the drawing",
         "g.dot --svg /dev/null",
         1,
         "/dev/null: cannot write: is a device",
         {},
         {"g.dot"}},
        {"the graph on standard output", "- --svg g.svg", 0, "", {{"g.svg", "<?xml"}}, {}, "digraph story {"},
        {"the drawing on standard output",
         "g.dot --png -",
         0,
         "",
         {{"g.dot", "digraph story {"}},
         {},
         "\x89PNG"},
        {"standard output twice", "- --png -", 1, "-: is named for two of the graph's outputs", {}, {}},
        {"one file twice",
         "g.dot --png g.png --svg ./g.png",
         1,
         "./g.png: is named for two",
         {},
         {"g.dot", "g.png"}},
        {"names like options",
         "-Tsvg --png -o",
         0,
         "",
         {{"-Tsvg", "digraph story {"}, {"-o", "\x89PNG"}},
         {}},
    };
    const bool dot = std::system("command -v dot >/dev/null 2>&1") == 0;
    for (const Case& c : cases) {
        // Each case has a folder of its own, so a file left by one case cannot upset the absent
        // list of the next.
        testing::TempDir dir;
        std::ofstream(dir.file("story.txt"))
            << "actor 1 keeper first-scene 0\nscene 0\n  choice pass keeper:end\n";
        ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
        // Without dot only the refusals can run. They must give the same message there, so the
        // tool has to check its outputs before it looks for dot.
        if (!dot && c.status == 0) continue;
        // Opening a FIFO for writing waits for a reader, and there is none; the time limit turns
        // such a wait into a failed status instead of a hung test. The change of folder lets the
        // rows use bare names such as "-o", and it affects only the shell, not the test's own
        // process.
        const std::string command = "cd " + dir.path().string() + " && timeout 20 " + MORVANTIS_TOOL_BINARY +
                                    " story graph story.txt " + c.outputs + " >out 2>err";
        const int status = std::system(command.c_str());
        const std::string err = testing::read_text_file(dir.file("err"));
        EXPECT_EQ(WEXITSTATUS(status), c.status) << c.name << ": " << err;
        // A row with nothing to say expects standard error to be empty, so a stray warning fails
        // it.
        if (c.says.empty())
            EXPECT_EQ(err, "") << c.name;
        else
            EXPECT_NE(err.find(c.says), std::string::npos) << c.name << ": " << err;
        for (const auto& [file, start] : c.files)
            EXPECT_EQ(testing::read_text_file(dir.file(file)).substr(0, start.size()), start)
                << c.name << ": " << file;
        for (const std::string& file : c.absent)
            EXPECT_FALSE(std::filesystem::exists(dir.file(file))) << c.name;
        const std::string out = testing::read_text_file(dir.file("out"));
        if (!c.standard_output.empty()) {
            EXPECT_EQ(out.substr(0, c.standard_output.size()), c.standard_output) << c.name;
            // A report of the written file would land in the middle of the graph or picture on
            // standard output and spoil it.
            EXPECT_EQ(out.find("wrote -"), std::string::npos) << c.name;
        }
    }
}
#endif

}  // namespace
}  // namespace morvantis::kit
