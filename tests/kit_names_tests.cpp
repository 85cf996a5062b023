// The number traps of a story source, each caught at the reference that is wrong: messages, pictures
// and scenes referred to by number or by name, checked against the chapter's messages.txt and
// pictures/ beside the story.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/test_rig.h"
#include "support/tool_run.h"

namespace morvantis::kit {
namespace {

using testing::run_tool_here;

// A chapter folder: messages 1-5 (4 named harbour, 5 named storm; 3 left empty), pictures 1 (keeper)
// and 3 (lamp), and a story whose scene lines are the test's own.
struct Chapter {
    explicit Chapter(const std::string& scenes) {
        // The heading [storm] has no number and takes the next one after 4, so storm is message 5
        // and the last. Message 3 is empty because the headings jump from 2 to 4.
        write("messages.txt", "[1]\nTitle\n[2]\nDone\n[4 harbour]\nThe harbour.\n[storm]\nA storm.\n");
        std::filesystem::create_directory(dir.path() / "pictures");
        write("pictures/01-keeper.png", "not read here");
        write("pictures/03-lamp.png", "not read here");
        write("story.txt",
              "actor 1 keeper first-scene 0\nactor 2 owl first-scene 10\n"
              "hotspot 5 at 8,144 to 65,193\nhotspot 7 at 144,24 to 159,103 actors keeper\n"
              "scene 0 quay\n  show message harbour picture keeper\n"
              "scene 10 nest\n  show message storm\n" +
                  scenes);
    }
    // Const because it changes the folder on disk and not the object, which lets a test add or
    // replace a file in a const Chapter.
    void write(const std::string& name, const std::string& text) const {
        dir.write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    std::string story() const { return dir.file("story.txt"); }
    testing::TempDir dir;
};

TEST(NumberTraps, EachMistakeIsToldAtTheReferenceThatIsWrong) {
    const struct {
        std::string mistake;
        std::string scenes;  // from line 9 of story.txt
        std::string where;   // line:column
        // MESSAGES and PICTURES are swapped below for the paths of the chapter's messages.txt and
        // pictures, which are known only once its folder is made.
        std::string message;
        const char* unnumbered_picture = nullptr;  // a picture file whose name gives no number
    } cases[] = {
        {"a message that was never written", "scene 1\n  show message 17\n", "10:16",
         "message 17 is not in MESSAGES, which ends at message 5"},
        {"a message left empty", "scene 1\n  show message 3\n", "10:16", "message 3 is empty in MESSAGES"},
        {"a message's name mistyped", "scene 1\n  show message harbor\n", "10:16",
         "no message is named \"harbor\" in MESSAGES; did you mean harbour?"},
        {"a picture whose file was taken out", "scene 1\n  show message 1 picture 2\n", "10:26",
         "picture 2 is not in PICTURES: no file name there gives the number 2"},
        {"a picture's name mistyped", "scene 1\n  show picture lamb\n", "10:16",
         "no picture is named \"lamb\" in PICTURES; did you mean lamp?"},
        {"a picture's name while the folder has a problem of its own (the fixture's first)", "", "6:32",
         "the picture named \"keeper\" cannot be looked up: PICTURES has a problem", "gull.png"},
        {"a scene's name mistyped", "scene 1\n  choice pass keeper:neat\n", "10:22",
         "no scene is named \"neat\" (a page is a number, end or a scene's name); did you mean nest?"},
        {"a scene out of the actor's thread", "scene 1\n  choice pass owl:quay\n", "10:19",
         "scene quay (0) is not in the thread of actor 2 (owl), which begins at scene 10"},
        {"an actor's name mistyped", "scene 1\n  choice pass kepper:1\n", "10:15",
         "\"kepper\" is neither an actor number nor an actor's name; did you mean keeper?"},
        {"a page named by a scene that is empty", "scene 1\n  choice pass keeper:hold\nscene 3 hold\n",
         "10:22", "scene hold (3) is empty: the page would show nothing"},
        {"a first scene's name mistyped", "actor 3 first-scene quai\n", "9:21",
         "no scene is named \"quai\"; did you mean quay?"},
        {"a hotspot's name that is not one", "hotspot 8 8b at 0,0 to 9,9\n", "9:11",
         "\"8b\" is not a name: letters, digits, _ and -; a hotspot's name comes before at"},
        {"a hotspot's name given twice", "hotspot 8 door at 0,0 to 9,9\nhotspot 9 door at 0,0 to 9,9\n",
         "10:11", "hotspot door is hotspot 8 already"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mistake);
        const Chapter chapter(c.scenes);
        // Comes after the constructor, which makes pictures/, and before the run that has to meet
        // the file.
        if (c.unnumbered_picture) chapter.write(std::string("pictures/") + c.unnumbered_picture, "not read");
        const auto run = run_tool_here({"story", "compile", chapter.story(), chapter.dir.file("str1.dat")});
        EXPECT_EQ(run.status, 1);
        std::string expected = chapter.story() + ":" + c.where + ": " + c.message + "\n";
        // Each search starts again from the beginning of expected, so the inner loop ends only if
        // the path put in does not itself contain the word it replaces.
        for (const auto& [word, path] : {std::pair{std::string("MESSAGES"), chapter.dir.file("messages.txt")},
                                         {std::string("PICTURES"), chapter.dir.file("pictures")}})
            for (std::size_t at; (at = expected.find(word)) != std::string::npos;)
                expected.replace(at, word.size(), path);
        EXPECT_EQ(run.err, expected);
    }
}

// The column is that of the character at fault: "Go back" fills columns 1 to 7, so the apostrophe
// after it is at 4:8. For the open heading [9 it is column 3, just past the text, where the ] is
// wanted.
TEST(NumberTraps, EachMistakeOfAMessageSourceIsToldAtItsColumn) {
    const struct {
        std::string mistake;
        std::string source;
        std::string said;  // after the file's name
    } cases[] = {
        {"a message's number not closed", "[1]\nA.\n[9\nB.\n",
         ":3:3: [9 is not closed by ]: message 9 begins with [9] alone on its line\n"},
        {"a typographic apostrophe", "[1]\nA.\n[2]\nGo back\u2019 now\n",
         ":4:8: the font has no glyph for '\u2019' (U+2019); write ' instead\n"},
        {"an em dash after a named message", "[4 harbour]\nThe harbour \u2014 at last.\n",
         ":2:13: the font has no glyph for '\u2014' (U+2014); write - instead\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mistake);
        const Chapter chapter("");
        // Replaces the fixture's messages.txt. The story beside it still refers to harbour and
        // storm, which does not matter, since this command is given the message source alone.
        chapter.write("messages.txt", c.source);
        const auto run = run_tool_here(
            {"messages", "compile", chapter.dir.file("messages.txt"), chapter.dir.file("texte1.bin")});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, chapter.dir.file("messages.txt") + c.said);
    }
}

// The same chapter is written once by name and once by number. A page counts from the actor's
// first scene: deck is scene 1 and keeper begins at 0, so keeper:deck is 1:2, while nest is owl's
// own first scene and owl:nest is 2:1. The names deck and door stand in one story only, so equal
// files also show that naming a scene or a hotspot leaves no trace in the compiled story.
TEST(NumberTraps, NamesAndNumbersCompileToTheSameStory) {
    const Chapter named(
        "scene 1 deck\n  show message storm picture lamp\n"
        "  choice message harbour pass keeper:deck owl:nest fail owl:end\nhotspot 8 door at 0,0 to 9,9\n");
    const Chapter numbered(
        "scene 1\n  show message 5 picture 3\n"
        "  choice message 4 pass 1:2 2:1 fail 2:end\nhotspot 8 at 0,0 to 9,9\n");
    // A failed compile ends the test here, before the comparison below is made on files that may
    // not be there.
    for (const Chapter* c : {&named, &numbered}) {
        const auto run = run_tool_here({"story", "compile", c->story(), c->dir.file("str1.dat")});
        ASSERT_EQ(run.status, 0) << run.err;
    }
    EXPECT_EQ(named.dir.read("str1.dat"), numbered.dir.read("str1.dat"));
}

// A page becomes a scene as first-scene + page - 1: owl:11 is 10 + 11 - 1 = 20, keeper:11 is 0 +
// 11 - 1 = 10. A move to an empty scene is told without the word note; a move into another actor's
// thread is a note, whose advice depends on whether that scene has a name to write.
TEST(NumberTraps, APageMoveByNumberIsToldAtTheMoveByStoryCheckWhenItLeavesTheThread) {
    const struct {
        std::string mistake;
        std::string scenes;  // from line 9 of story.txt
        std::string told;    // after "story.txt:"; "" when nothing is told of the move
    } cases[] = {
        {"a page counted as a scene, to an empty one (page 11 of owl is scene 20)",
         "scene 1\n  show message 1\n  choice pass owl:11\nscene 11\n  show message 1\n",
         "11:19: actor 2 (owl) page 11 is scene 20 (first-scene 10 + page - 1), which is empty; a page "
         "counts "
         "from the actor's first scene"},
        {"a page past the thread's end, into the next actor's (page 11 of keeper is nest)",
         "scene 1\n  show message 1\n  choice pass keeper:11\n",
         "11:22: note: actor 1 (keeper) page 11 is scene 10 (first-scene 0 + page - 1), nest, in the thread "
         "of actor 2 (owl); a page counts from the actor's first scene: write keeper:nest if it is meant"},
        {"the same into a scene with no name, the actor by number",
         "scene 1\n  show message 1\n  choice pass 1:12\nscene 11\n  show message 1\n",
         "11:17: note: actor 1 (keeper) page 12 is scene 11 (first-scene 0 + page - 1), in the thread of "
         "actor 2 (owl); a page counts from the actor's first scene: name the scene if it is meant"},
        {"the scene shared on purpose, by its name", "scene 1\n  show message 1\n  choice pass keeper:nest\n",
         ""},
        {"a thread that begins where another does shares its pages",
         "actor 3 heron first-scene nest\nscene 11\n  show message 1\n  choice pass heron:2\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mistake);
        const Chapter chapter(c.scenes);
        // The findings of story check are read from out, where those of story compile above are
        // read from err. The status is not looked at here.
        const auto run = run_tool_here({"story", "check", chapter.story()});
        // Each text in the table contains "+ page - 1)", so its absence shows that no remark of
        // this kind was made, whatever else the check prints.
        if (c.told.empty())
            EXPECT_EQ(run.out.find("+ page - 1)"), std::string::npos) << run.out;
        else
            EXPECT_NE(run.out.find(chapter.story() + ":" + c.told + "\n"), std::string::npos) << run.out;
    }
}

TEST(NumberTraps, AMoveIntoAnotherThreadIsANoteThatLeavesTheStoryWithoutProblems) {
    // The starter's keeper sent down to the gull's nest by number: the story still plays to its end.
    const testing::TempDir dir;
    ASSERT_EQ(run_tool_here({"new", dir.file("comic")}).status, 0);
    const std::string story = dir.file("comic/chapter1/story.txt");
    std::string text = testing::read_text_file(story);
    const std::string from = "go_down pass keeper:quay";
    // replace throws when its position is npos, so a starter story that no longer has this move is
    // caught here first.
    ASSERT_NE(text.find(from), std::string::npos);
    text.replace(text.find(from), from.size(), "go_down pass keeper:3");
    dir.write("comic/chapter1/story.txt", std::vector<std::uint8_t>(text.begin(), text.end()));
    const auto run = run_tool_here({"story", "check", story});
    EXPECT_EQ(run.status, 0) << run.out;
    // The position 28:38 comes from the story that the tool's new command writes, so a change to
    // the starter's lines up to that move shifts it. The note has to come first in the output and
    // "no problems" last, with status 0: a note is told but not counted as a problem.
    EXPECT_TRUE(
        run.out.starts_with(story +
                            ":28:38: note: actor 1 (keeper) page 3 is scene 2 (first-scene 0 + page - 1), "
                            "nest, in the thread of actor 2 (gull); a page counts from the actor's first "
                            "scene: write keeper:nest if it is meant\n"))
        << run.out;
    EXPECT_TRUE(run.out.ends_with(story + ": no problems\n")) << run.out;
}

}  // namespace
}  // namespace morvantis::kit
