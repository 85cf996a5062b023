// The frames a headless run writes: one for every wait for a key, or for pages only.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/headless_story.h"

namespace morvantis::testing {
namespace {

TEST_F(HeadlessRun, FramesOneForEveryWaitForAKey) {
    TempDir out;
    const std::string frames = out.file("frames");
    const RunResult r = run(std::string("Space Right"), {"--frames", frames});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    // The title, the command wait, the second byte of Right, and the wait that found no key.
    for (const char* name : {"0001.png", "0002.png", "0003.png", "0004.png"})
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(frames) / name)) << name;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(frames) / "0005.png"));
}

TEST_F(HeadlessRun, FramesOnPagesSkipThePointersSteps) {
    TempDir out;
    const std::string keys = "Space Right*3 Down pick:7 Right Esc";
    const RunResult all = run(keys, {"--frames", out.file("all")});
    const RunResult pages = run(keys, {"--frames", out.file("pages"), "--frames-on", "pages"});
    ASSERT_EQ(pages.exit_status, 0) << pages.err;
    const auto count = [](const std::string& dir) {
        return std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator{});
    };
    EXPECT_GT(count(out.file("all")), 40);
    // The title, the chapter's opening, the portrait of the actor picked, the quit prompt.
    EXPECT_EQ(count(out.file("pages")), 4);
    EXPECT_EQ(read_text_file(out.file("pages/0004.png")), read_text_file(out.file("all/" + [&] {
                  char name[16];
                  std::snprintf(name, sizeof name, "%04ld.png", long(count(out.file("all"))));
                  return std::string(name);
              }())));
}

}  // namespace
}  // namespace morvantis::testing
