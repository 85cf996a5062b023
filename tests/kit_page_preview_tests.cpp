// The kit's page preview against the screen of a run that reaches the page.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/page_preview.h"
#include "support/headless_story.h"

namespace morvantis::testing {
namespace {

TEST_F(HeadlessRun, APreviewIsTheScreenOfTheRunThatReachesThePage) {
    struct Case {
        const char* keys;
        kit::PageChoice page;
    };
    const Case cases[] = {
        {"Space pick:7 pick:5", {.chapter = 0, .scene = 0}},
        // Page 2 of actor 1 without flag 1: its second alternative.
        {"Space pick:7 pick:5 pick:5", {.chapter = 0, .scene = 1, .alternative = 1}},
        // Actor 2's first page.
        {"Space pick:7 pick:4 pick:5", {.chapter = 0, .scene = 14, .actor = 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        const RunResult played = run(std::string(c.keys));
        ASSERT_EQ(played.screen.size(), 128'000u) << played.err;
        const auto preview = kit::preview_page(data.path().string(), c.page);
        ASSERT_TRUE(preview.ok()) << preview.problem().describe();
        // Everything but the pointer, which the preview leaves out.
        const long row = field(played, "pointer", "row"), column = field(played, "pointer", "column");
        std::size_t differing = 0, under_pointer = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 640; ++x) {
                const std::size_t i = std::size_t(y) * 640 + std::size_t(x);
                if (preview.value()[i] == played.screen[i]) continue;
                (x / 16 == column && y / 8 == row ? under_pointer : differing)++;
            }
        EXPECT_EQ(differing, 0u);
        EXPECT_GT(under_pointer, 0u);
    }
    EXPECT_FALSE(kit::preview_page(data.path().string(), {.chapter = 0, .scene = 0, .choice = 2}).ok());
    EXPECT_FALSE(kit::preview_page(data.path().string(), {.chapter = 5, .scene = 0}).ok());
}

}  // namespace
}  // namespace morvantis::testing
