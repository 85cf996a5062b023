#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "kit/comic_build.h"
#include "kit/inline_texts.h"
#include "kit/starter_comic.h"
#include "kit/story_source.h"
#include "support/source_copy.h"
#include "support/test_rig.h"

namespace morvantis::kit {
namespace {

namespace fs = std::filesystem;

using testing::SourceCopy;

const std::string prompts = "[1]\nChapter\n[2]\nPress a key.\n[3]\nWhich slot?\n";

StoryContext with_messages(const std::string& messages) {
    StoryContext context;
    context.messages = parse_message_source(messages, "messages.txt").value();
    context.messages_file = "messages.txt";
    return context;
}

std::string describe_all(const std::vector<Problem>& all) {
    std::string text;
    for (const Problem& p : all) text += p.describe() + "\n";
    return text;
}

// A text takes the lowest number that messages.txt does not give, that no text with its own number takes
// and no text before it took, leaving out the prompts 2 and 3; a number of its own stays its own.
TEST(InlineTexts, TakeTheLowestFreeNumberAndKeepTheirOwn) {
    const std::string story =
        "scene 1\n"
        "  show text\n"
        "    First.\n"
        "  choice text 4 pass 1:2\n"
        "    {colour 14}> On.\n"
        "scene 2\n"
        "  show message 5 picture 0\n"
        "  otherwise text   # a comment on the clause's line\n"
        "\n"
        "    {at 19,10}Second,\n"
        "      indented.\n"
        "\n"
        "  choice message 1\n";
    const auto parsed = parse_story_source(story, "story.txt", with_messages("[1]\nA\n[3]\nB\n[5]\nC\n"));
    ASSERT_TRUE(parsed.ok()) << parsed.problem().describe();
    const SceneTable& scenes = parsed.value().story.scenes;
    EXPECT_EQ(scenes[1].alternatives[0].message, 6);  // 1, 3 and 5 are the file's, 4 the choice's own
    EXPECT_EQ(scenes[1].choice_messages[0], 4);
    EXPECT_EQ(scenes[2].alternatives[0].message, 5);
    EXPECT_EQ(scenes[2].alternatives[1].message, 7);
    EXPECT_EQ(scenes[2].choice_messages[0], 1) << "the line after the text is a story line again";

    const auto set =
        chapter_message_set(std::string("[1]\nA\n[3]\nB\n[5]\nC\n"), "messages.txt", story, "story.txt");
    ASSERT_TRUE(set.ok()) << set.problem().describe();
    ASSERT_EQ(set.value().messages.size(), 7u);
    EXPECT_EQ(set.value().messages[3], compile_message_text("{colour 14}> On.").value());
    EXPECT_EQ(set.value().messages[5], compile_message_text("First.").value());
    EXPECT_EQ(set.value().messages[6], compile_message_text("{at 19,10}Second,\n  indented.").value());
    EXPECT_TRUE(set.value().messages[1].empty()) << "2 is left to the prompt";
    EXPECT_EQ(set.value().files.at(7), "story.txt");
    EXPECT_EQ(set.value().places[6][0].line, 10);
    EXPECT_EQ(set.value().places[6][0].column, 5);

    // Without a messages.txt the numbers are counted from nothing.
    const auto alone = parse_story_source("scene 1\n  show text\n    Alone.\n", "story.txt");
    ASSERT_TRUE(alone.ok()) << alone.problem().describe();
    EXPECT_EQ(alone.value().story.scenes[1].alternatives[0].message, 1);
}

// Every mistake of a text is told at the story's line and column, with the messages file's words for
// the markup and the characters.
TEST(InlineTexts, MistakesAreToldWhereTheyAreWritten) {
    const struct {
        std::string mistake;
        std::string story;  // after "scene 1\n"
        std::string told;   // every problem, one a line
    } cases[] = {
        {"a typographic quote", "  show text\n    It’s cold.\n",
         "story.txt:3:7: the font has no glyph for '’' (U+2019); write ' instead\n"},
        {"two characters of one text, each at its place", "  show text\n    {wrap}Ünd …\n    ok é\n",
         "story.txt:3:11: the font has no glyph for 'Ü' (U+00DC)\n"
         "story.txt:3:15: the font has no glyph for '…' (U+2026); write ... instead\n"
         "story.txt:4:8: the font has no glyph for 'é' (U+00E9)\n"},
        {"an unknown markup", "  choice pass 1:2 text\n      {bold}Go\n",
         "story.txt:3:7: unknown markup {bold}; the markup is {colour N}, {at R,C}, {nl}, {code N}, "
         "{colour-byte B} and {wrap}\n"},
        {"a colour out of range", "  show text\n    {colour 99}Red\n",
         "story.txt:3:5: {colour} needs a colour index from 0 to 15, not 99\n"},
        {"an unclosed brace", "  show text\n    Hot {at 18,10\n",
         "story.txt:3:9: this { is not closed by } on its line\n"},
        {"{wrap} not first", "  show text\n    Go {wrap}\n",
         "story.txt:3:8: {wrap} fills a whole message: it stands first on the message's first line\n"},
        {"text after {colour-byte 127}", "  show text\n    {colour-byte 127}on\n",
         "story.txt:2:8: message 4: {colour-byte 127} ends its message (the game takes the 127 as the end); "
         "nothing may follow it\n"},
        {"an empty text", "  show text\n  sets 1\n",
         "story.txt:2:8: this text is empty: its lines go below this line, indented further than it\n"},
        {"a text of comments alone", "  show picture 1 text\n    # to write\n",
         "story.txt:2:18: this text is empty: its lines go below this line, indented further than it\n"},
        {"a line left of the first", "  show text\n      First\n    second\n",
         "story.txt:4:5: this line of the text begins left of its first line, which begins at column 7\n"},
        {"a number messages.txt gives", "  show text 2\n    Two\n",
         "story.txt:2:13: message 2 is given already, on line 3 of messages.txt; a text takes a number no "
         "other message has\n"},
        {"a number two texts give", "  show text 9\n    A\n  otherwise text 9\n    B\n",
         "story.txt:4:18: message 9 is given already, on line 2 of story.txt; a text takes a number no other "
         "message has\n"},
        {"a number past the file", "  show text 100\n    A\n",
         "story.txt:2:13: message numbers are 1 to 99: a file holds at most 99\n"},
        {"a message and a text", "  show message 1 text\n    A\n",
         "story.txt:2:18: a message or a text, not both: text is the message written below\n"},
        {"two texts on a line", "  show text text\n    A\n", "story.txt:2:13: text is given twice\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mistake);
        std::vector<Problem> all;
        const auto parsed =
            parse_story_source("scene 1\n" + c.story, "story.txt", with_messages(prompts), &all);
        ASSERT_FALSE(parsed.ok());
        EXPECT_EQ(describe_all(all), c.told);
        EXPECT_EQ(parsed.problem().describe() + "\n", c.told.substr(0, c.told.find('\n') + 1));
        // The chapter's messages are told the same problems of its texts.
        if (c.mistake.find("two texts on a line") != std::string::npos ||
            c.mistake.find("a message and a text") != std::string::npos)
            continue;  // a story line's own mistake: the story's step tells it
        std::vector<Problem> from_messages;
        EXPECT_FALSE(
            chapter_message_set(prompts, "messages.txt", "scene 1\n" + c.story, "story.txt", &from_messages)
                .ok());
        EXPECT_EQ(describe_all(from_messages), c.told);
    }
}

// Sources that write no text (the demo, the starter comic) build their messages files from messages.txt
// alone: the messages' step does not read the story, and the story adds nothing.
TEST(InlineTexts, SourcesWithoutTextsBuildTheirMessagesAsBefore) {
    testing::TempDir starter, data;
    ASSERT_TRUE(write_starter_comic((starter.path() / "src").string()).ok());
    for (const fs::path& tree : {fs::path(MORVANTIS_SOURCE_DIR) / "demo", starter.path() / "src"}) {
        SCOPED_TRACE(tree.string());
        int chapters = 0;
        for (const BuildStep& step : comic_build_steps(tree.string(), data.path().string())) {
            if (step.command != "messages compile" || step.output == "texte5.bin") continue;
            EXPECT_TRUE(step.extra.empty()) << step.output;
            const fs::path folder = fs::path(step.inputs[0]).parent_path();
            const auto read = [](const fs::path& path) {
                std::ifstream in(path);
                return std::string(std::istreambuf_iterator<char>(in), {});
            };
            const std::string messages = read(folder / "messages.txt");
            const std::optional<std::string> story =
                fs::exists(folder / "story.txt") ? std::optional(read(folder / "story.txt")) : std::nullopt;
            const auto alone = parse_message_source(messages, "messages.txt");
            const auto with_story = chapter_message_set(messages, "messages.txt", story, "story.txt");
            ASSERT_TRUE(alone.ok() && with_story.ok()) << step.output;
            EXPECT_EQ(message_set_file(with_story.value()), message_set_file(alone.value())) << step.output;
            ++chapters;
        }
        EXPECT_EQ(chapters, 9);
    }
}

// The chapter with some texts at its scenes and the rest in messages.txt builds to the bytes of the one
// with every text in messages.txt; a text with a mistake is told at its line, and the last good files stay.
TEST(InlineTexts, AChapterMixingBothBuildsTheBytesOfAllInTheFile) {
    SourceCopy source;
    testing::TempDir reference, data;
    std::ostringstream out;
    ASSERT_TRUE(build_comic(source.tree.path(), reference.path(), out).ok());

    const std::string messages_file = source.file("chapter1/messages.txt");
    const std::string story_file = source.file("chapter1/story.txt");
    const auto read = [](const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::string messages = read(messages_file), story = read(story_file);
    // Message n taken out of messages.txt, its lines indented under `clause`, which stands for `was`.
    const auto move = [&](int n, const std::string& was, const std::string& clause) {
        const std::size_t start = messages.find("[" + std::to_string(n) + " ");
        ASSERT_NE(start, std::string::npos);
        const std::size_t text = messages.find('\n', start) + 1;
        const std::size_t end = messages.find("\n[", text) + 1;
        std::istringstream lines(messages.substr(text, end - text));
        std::string indented = clause + "\n";
        for (std::string line; std::getline(lines, line);) indented += "      " + line + "\n";
        messages.erase(start, end - start);
        const std::size_t at = story.find(was + "\n");
        ASSERT_NE(at, std::string::npos) << was;
        story.replace(at, was.size() + 1, indented);
    };
    // The lowest free number; a text has no name, so the other page that shows it does so by number.
    move(4, "  show message opening picture opening at 16,16", "  show text picture opening at 16,16");
    const std::string otherwise = "  otherwise message opening ";
    story.replace(story.find(otherwise), otherwise.size(), "  otherwise message 4 ");
    move(6, "  show message question picture choice at 160,16", "  show picture choice at 160,16 text 6");
    move(7, "  choice message right_way requires sprat_bought pass wren:outcome fail wren:setback",
         "  choice text 7 requires sprat_bought pass wren:outcome fail wren:setback");
    std::ofstream(messages_file) << messages;
    std::ofstream(story_file) << story;
    ASSERT_NE(story.find("    {at 18,10}Dusk"), std::string::npos);

    const BuildSummary mixed = build_comic(source.tree.path(), data.path(), out);
    ASSERT_TRUE(mixed.ok()) << (mixed.problems.empty() ? build_finding_line(mixed.findings[0])
                                                       : mixed.problems[0]);
    for (const auto& e : fs::directory_iterator(reference.path())) {
        const std::string name = e.path().filename().string();
        // What each file was made from, and the sources' names (a text written at its scene has none).
        if (name == ".morvantis-build" || name == ".morvantis-names") continue;
        EXPECT_EQ(data.read(name), reference.read(name)) << name;
    }

    // A mistake in a text: told at the story's line and column, once; the last good files stay.
    const std::size_t dusk = story.find("{at 18,10}Dusk");
    const int line = int(std::count(story.begin(), story.begin() + long(dusk), '\n')) + 1;
    story.replace(dusk, 14, "{at 18,10}Dusk {big}");
    std::ofstream(story_file) << story;
    const BuildSummary broken = build_comic(source.tree.path(), data.path(), out);
    EXPECT_FALSE(broken.ok());
    ASSERT_EQ(broken.problems.size(), 1u) << broken.problems[1];
    EXPECT_EQ(broken.problems[0], story_file + ":" + std::to_string(line) +
                                      ":22: unknown markup {big}; the markup is {colour N}, {at R,C}, {nl}, "
                                      "{code N}, {colour-byte B} and {wrap}");
    EXPECT_EQ(data.read("texte1.bin"), reference.read("texte1.bin"));
    EXPECT_EQ(data.read("str1.dat"), reference.read("str1.dat"));
}

}  // namespace
}  // namespace morvantis::kit
