// The demo comic of game/: compiled into a data directory by the authoring kit, checked by it, and
// played by the real program from the title through every chapter to the ending.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/headless_run.h"

namespace morvantis::testing {
namespace {

#if defined(MORVANTIS_BINARY) && defined(MORVANTIS_TOOL_BINARY)

const std::string game_dir = std::string(MORVANTIS_SOURCE_DIR) + "/game";

struct CommandResult {
    int exit_status = -1;
    std::string output;  // standard output and standard error together
};

// Runs a command other than the game (the kit, the data script) and collects what it printed.
CommandResult run_command(const std::vector<std::string>& arguments, const TempDir& scratch) {
    std::string command;
    for (const std::string& a : arguments) command += "'" + a + "' ";
    command += ">'" + scratch.file("output") + "' 2>&1";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_text_file(scratch.file("output"))};
}

// The demo's data files, made by game/make-data into a scratch directory.
struct DemoData {
    DemoData()
        : built(run_command({game_dir + "/make-data", MORVANTIS_TOOL_BINARY, dir.path().string()}, scratch)) {
    }
    TempDir dir;
    TempDir scratch;
    CommandResult built;
};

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

    const std::string keys = read_text_file(game_dir + "/walkthrough.keys");
    ASSERT_FALSE(keys.empty());
    const RunResult run = run_headless(data.dir, keys);
    EXPECT_EQ(run.exit_status, 0) << run.err;
    const Json state = run.state();
    EXPECT_EQ(state.at("end").get<std::string>(), "ending");

    // Every chapter opening loads the chapter's own messages (after the chapter titles of texte5.bin),
    // and every chapter but 0 its story file.
    std::vector<std::string> chapter_texts;
    std::vector<std::string> story_files;
    for (const std::string& name : state.at("files_opened").get<std::vector<std::string>>()) {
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

TEST(DemoComic, TheExplorersWalkthroughAndTourPlayToTheEnding) {
    DemoData data;
    ASSERT_EQ(data.built.exit_status, 0) << data.built.output;
    const std::string walkthrough = data.scratch.file("walkthrough.keys");
    const std::string tour = data.scratch.file("tour.keys");
    const std::string json = data.scratch.file("explore.json");
    const CommandResult explored = run_command({MORVANTIS_TOOL_BINARY, "explore", data.dir.path().string(),
                                                "--walkthrough", walkthrough, "--tour", tour, "--json", json},
                                               data.scratch);
    ASSERT_NE(explored.exit_status, 2) << explored.output;
    EXPECT_NE(explored.output.find("note: chapter 9: its story is never played"), std::string::npos)
        << explored.output;
    EXPECT_NE(read_text_file(json).find("\"chapters\""), std::string::npos);

    std::size_t walkthrough_waits = 0;
    for (const std::string& keys : {walkthrough, tour}) {
        const std::string script = read_text_file(keys);
        ASSERT_FALSE(script.empty()) << keys;
        const RunResult run = run_headless(data.dir, script);
        EXPECT_EQ(run.exit_status, 0) << keys << "\n" << run.err;
        EXPECT_EQ(run.state().at("end").get<std::string>(), "ending") << keys;
        std::size_t picks = 0;
        for (std::size_t at = script.find("Enter"); at != std::string::npos;
             at = script.find("Enter", at + 1))
            ++picks;
        if (keys == walkthrough)
            walkthrough_waits = picks;
        else
            EXPECT_GT(picks, walkthrough_waits) << "the tour shows more than the shortest way";
    }
    // The explorer's way is no longer than the one written by hand.
    const std::string by_hand = read_text_file(game_dir + "/walkthrough.keys");
    std::size_t hand_picks = 0;
    for (std::size_t at = by_hand.find("Enter"); at != std::string::npos; at = by_hand.find("Enter", at + 1))
        ++hand_picks;
    EXPECT_LE(walkthrough_waits, hand_picks);
}

#endif

}  // namespace
}  // namespace morvantis::testing
