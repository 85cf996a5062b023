// --coverage: what a run showed beside what the chapter holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/headless_story.h"

namespace morvantis::testing {
namespace {

TEST_F(HeadlessRun, CoverageListsWhatTheRunShowedBesideWhatTheChapterHolds) {
    TempDir out;
    // Actors 1 and 2, then actor 1's page 1 (scene 0) and page 2 (scene 1), whose flag 1 is missing.
    const RunResult r = run(std::string("Space pick:7 pick:5 pick:5"), {"--coverage", out.file("c.json")});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    const std::string coverage = read_text_file(out.file("c.json"));
    const Json chapters = parse_state(coverage).at("chapters");
    ASSERT_EQ(chapters.size(), 1u) << coverage;
    const Json& c = chapters.at(0);
    EXPECT_EQ(integer(c.at("chapter")), 0);
    const auto shown = [&c](const char* list) { return c.at(list).at("shown_list").dump(); };
    EXPECT_EQ(shown("scenes"), "[0,1]");
    EXPECT_EQ(shown("alternatives"), "[[0,0],[1,1]]");
    EXPECT_EQ(shown("choices"), "[]");
    EXPECT_EQ(shown("messages"), "[5]");  // both pages print message 5; the chapter title is no chapter's
    EXPECT_EQ(shown("pictures"), "[1]");  // actor 1's portrait; the pages have no picture
    // The built-in tables of chapter 0 and the fixture's files: 43 scenes, 11 choices, 52 messages.
    EXPECT_EQ(integer(c.at("scenes").at("held")), 43);
    EXPECT_EQ(integer(c.at("scenes").at("shown")), 2);
    EXPECT_EQ(integer(c.at("choices").at("held")), 11);
    EXPECT_EQ(integer(c.at("messages").at("held")), 52);
    EXPECT_GE(integer(c.at("pictures").at("held")), 24);

    // Written however the run ends: here a quit before anything of a chapter showed.
    const RunResult quit = run(std::string("Space Esc y"), {"--coverage", out.file("q.json")});
    EXPECT_EQ(quit.exit_status, 0) << quit.err;
    EXPECT_EQ(read_text_file(out.file("q.json")), "{\n  \"chapters\": [\n  ]\n}\n");
}

}  // namespace
}  // namespace morvantis::testing
