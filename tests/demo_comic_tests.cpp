// The demo comic of game/: compiled into a data directory by the authoring kit, checked by it, and
// played by the real program from the title through every chapter to the ending.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/demo_data.h"
#include "support/headless_run.h"

namespace morvantis::testing {
namespace {

#if defined(MORVANTIS_BINARY) && defined(MORVANTIS_TOOL_BINARY)

TEST(DemoComic, CompilesIntoADataDirectoryThatTheKitFindsComplete) {
    DemoData data;
    ASSERT_EQ(data.built.exit_status, 0) << data.built.output;

    const CommandResult check =
        run_command({MORVANTIS_TOOL_BINARY, "check", data.dir.path().string()}, data.scratch);
    EXPECT_EQ(check.exit_status, 0) << check.output;
}

TEST(DemoComic, WalkthroughPlaysEveryChapterInOrderToTheEnding) {
    DemoData data;
    ASSERT_EQ(data.built.exit_status, 0) << data.built.output;

    const std::string keys = read_text_file(demo_game_dir + "/walkthrough.keys");
    ASSERT_FALSE(keys.empty());
    const RunResult run = run_headless(data.dir, keys);
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(json::member(run.json, "end"), "\"ending\"");

    // Every chapter opening loads the chapter's own messages (after the chapter titles of texte5.bin),
    // and every chapter but 0 its story file.
    std::vector<std::string> chapter_texts;
    std::vector<std::string> story_files;
    for (const std::string& name : json::strings(json::member(run.json, "files_opened"))) {
        if (name.rfind("texte", 0) == 0 && name != "texte5.bin") chapter_texts.push_back(name);
        if (name.rfind("str", 0) == 0) story_files.push_back(name);
    }
    const std::vector<std::string> chapters_in_order{"texte0.bin", "texte1.bin", "texte2.bin",
                                                     "texte3.bin", "texte4.bin", "texte6.bin",
                                                     "texte7.bin", "texte8.bin", "texte9.bin"};
    EXPECT_EQ(chapter_texts, chapters_in_order);
    const std::vector<std::string> stories_in_order{"str1.dat", "str2.dat", "str3.dat", "str4.dat",
                                                    "str6.dat", "str7.dat", "str8.dat", "str9.dat"};
    EXPECT_EQ(story_files, stories_in_order);
}

#endif

}  // namespace
}  // namespace morvantis::testing
