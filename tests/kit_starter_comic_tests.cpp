// morvantis-tool new: the starter comic builds with no problem, explores with no problem and plays from
// the title to the ending; it is written only into an empty folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/demo_data.h"
#include "support/headless_run.h"
#include "support/test_rig.h"

namespace morvantis::testing {
namespace {

#if defined(MORVANTIS_BINARY) && defined(MORVANTIS_TOOL_BINARY)

TEST(StarterComic, BuildsExploresAndPlaysToTheEnding) {
    TempDir scratch, data;
    const std::string source = scratch.file("comic");
    const CommandResult made = run_command({MORVANTIS_TOOL_BINARY, "new", source}, scratch);
    ASSERT_EQ(made.exit_status, 0) << made.output;

    const CommandResult built =
        run_command({MORVANTIS_TOOL_BINARY, "build", source, data.path().string()}, scratch);
    ASSERT_EQ(built.exit_status, 0) << built.output;
    EXPECT_NE(built.output.find("48 files rebuilt, 0 unchanged; no problems"), std::string::npos)
        << built.output;
    EXPECT_EQ(built.output.find("cannot keep their colours"), std::string::npos) << built.output;
    // Everything the story refers to is named, the hotspots too, so every finding reads in its words.
    const std::string names = read_text_file(data.path() / ".morvantis-names");
    for (const char* line : {"1 hotspot 5 continue\n", "1 hotspot 7 door\n", "1 hotspot 8 nest\n"})
        EXPECT_NE(names.find(line), std::string::npos) << names;

    const std::string walkthrough = scratch.file("walkthrough.keys");
    // With the named sources beside: the explorer and the check read every name.
    const CommandResult explored = run_command({MORVANTIS_TOOL_BINARY, "explore", data.path().string(),
                                                "--source", source, "--walkthrough", walkthrough},
                                               scratch);
    EXPECT_EQ(explored.exit_status, 0) << explored.output;
    EXPECT_NE(explored.output.find(": 0 problems,"), std::string::npos) << explored.output;

    const CommandResult checked =
        run_command({MORVANTIS_TOOL_BINARY, "check", data.path().string(), "--source", source}, scratch);
    EXPECT_EQ(checked.exit_status, 0) << checked.output;

    const RunResult run = run_headless(data, read_text_file(walkthrough));
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.state().at("end").get<std::string>(), "ending");

    // Never over an author's files.
    const CommandResult again = run_command({MORVANTIS_TOOL_BINARY, "new", source}, scratch);
    EXPECT_EQ(again.exit_status, 1);
    EXPECT_NE(again.output.find("is not empty"), std::string::npos) << again.output;
}

// A name mistyped in the story of a comic built before is one problem, told once at its line and
// column, by the build and by the check of the data (the last good one) with the sources beside.
TEST(StarterComic, AMistypedNameIsOneProblemAtItsPlace) {
    TempDir scratch, data;
    const std::string source = scratch.file("comic");
    ASSERT_EQ(run_command({MORVANTIS_TOOL_BINARY, "new", source}, scratch).exit_status, 0);
    ASSERT_EQ(
        run_command({MORVANTIS_TOOL_BINARY, "build", source, data.path().string()}, scratch).exit_status, 0);
    const std::string story = source + "/chapter1/story.txt";
    std::string text = read_text_file(story);
    const std::size_t at = text.find("pass keeper:quay");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 16, "pass keeper:quai");
    { std::ofstream(story, std::ios::binary) << text; }
    const std::string line = story +
                             ":28:38: no scene is named \"quai\" (a page is a number, end or a scene's "
                             "name); did you mean quay?\n";
    const CommandResult built =
        run_command({MORVANTIS_TOOL_BINARY, "build", source, data.path().string()}, scratch);
    EXPECT_EQ(built.exit_status, 1);
    const std::size_t first = built.output.find(line);
    ASSERT_NE(first, std::string::npos) << built.output;
    EXPECT_EQ(built.output.find("no scene is named", first + line.size()), std::string::npos) << built.output;
    EXPECT_NE(built.output.find("; 1 problem\n"), std::string::npos) << built.output;

    const CommandResult checked =
        run_command({MORVANTIS_TOOL_BINARY, "check", data.path().string(), "--source", source}, scratch);
    EXPECT_EQ(checked.exit_status, 1);
    EXPECT_NE(checked.output.find(line), std::string::npos) << checked.output;
}

// A messages.txt with a problem leaves the story's names of messages unknown: the story says so at the
// first one, rather than that no messages.txt is there.
TEST(StarterComic, AMessagesProblemLeavesTheStorysMessageNamesUnknownNotMissing) {
    TempDir scratch, data;
    const std::string source = scratch.file("comic");
    ASSERT_EQ(run_command({MORVANTIS_TOOL_BINARY, "new", source}, scratch).exit_status, 0);
    const std::string messages = source + "/chapter1/messages.txt";
    std::string text = read_text_file(messages);
    const std::size_t at = text.find("[5 quay]");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 8, "[5 quay");
    { std::ofstream(messages, std::ios::binary) << text; }
    const std::string line =
        source + "/chapter1/story.txt:22:16: the message named \"quay\" cannot be looked up: " + messages +
        " has a problem\n";
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{MORVANTIS_TOOL_BINARY, "build", source, data.path().string()},
          std::vector<std::string>{MORVANTIS_TOOL_BINARY, "story", "compile", source + "/chapter1/story.txt",
                                   scratch.file("str1.dat")}}) {
        const CommandResult run = run_command(command, scratch);
        EXPECT_EQ(run.exit_status, 1) << command[1];
        EXPECT_NE(run.output.find(line), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("no messages.txt beside"), std::string::npos) << run.output;
    }
}

// preview's --scene and --actor take the story's names, looked up in the record the build writes.
TEST(StarterComic, PreviewTakesTheStorysNamesForAScene) {
    TempDir scratch, data;
    const std::string source = scratch.file("comic");
    ASSERT_EQ(run_command({MORVANTIS_TOOL_BINARY, "new", source}, scratch).exit_status, 0);
    ASSERT_EQ(
        run_command({MORVANTIS_TOOL_BINARY, "build", source, data.path().string()}, scratch).exit_status, 0);
    const auto preview = [&](const std::string& out, std::vector<std::string> options) {
        std::vector<std::string> words = {MORVANTIS_TOOL_BINARY, "preview",   data.path().string(),
                                          scratch.file(out),     "--chapter", "1"};
        words.insert(words.end(), options.begin(), options.end());
        return run_command(words, scratch);
    };
    struct Case {
        std::vector<std::string> by_name, by_number;
    };
    for (const Case& c : {Case{{"--scene", "lamp_room", "--choice", "2"}, {"--scene", "1", "--choice", "2"}},
                          Case{{"--scene", "nest", "--actor", "gull"}, {"--scene", "2", "--actor", "2"}}}) {
        ASSERT_EQ(preview("named.png", c.by_name).exit_status, 0) << c.by_name[1];
        ASSERT_EQ(preview("numbered.png", c.by_number).exit_status, 0) << c.by_number[1];
        EXPECT_EQ(read_text_file(scratch.file("named.png")), read_text_file(scratch.file("numbered.png")))
            << c.by_name[1];
    }
    const CommandResult near = preview("x.png", {"--scene", "lamp_rom"});
    EXPECT_EQ(near.exit_status, 2);
    EXPECT_NE(near.output.find("--scene: chapter 1 has no scene named \"lamp_rom\" in " +
                               data.path().string() + "/.morvantis-names; did you mean lamp_room?\n"),
              std::string::npos)
        << near.output;
    // Without the record a name cannot be looked up, and the complaint says what writes it.
    std::filesystem::remove(data.path() / ".morvantis-names");
    const CommandResult unrecorded = preview("x.png", {"--actor", "gull"});
    EXPECT_EQ(unrecorded.exit_status, 2);
    EXPECT_NE(unrecorded.output.find(".morvantis-names (morvantis-tool build writes it)"), std::string::npos)
        << unrecorded.output;
}

#endif

}  // namespace
}  // namespace morvantis::testing
