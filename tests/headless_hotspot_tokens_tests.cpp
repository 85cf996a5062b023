// A key script's hotspot and pick tokens, walked headless.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/headless_story.h"

namespace morvantis::testing {
namespace {

// "7 5:6" as pick tokens: "pick:7 pick:5 pick:6".
std::string picks(const std::string& plan) {
    std::string out;
    for (char c : plan) {
        if (c == ' ' || c == ':' || c == ',') continue;
        out += " pick:" + std::string(1, c);
    }
    return out;
}

std::string without_pointer(const std::string& json) {
    const std::size_t at = json.find("\"pointer\"");
    return json.substr(0, at) + json.substr(json.find('\n', at));
}

TEST_F(HeadlessRun, PickTokensPlayAsTheCellWalksDo) {
    Walk w = started();
    play(w, actors_1_and_2);
    const RunResult cells = run(w);
    const RunResult named = run("Space" + picks(actors_1_and_2));
    ASSERT_EQ(named.exit_status, 0) << named.err;
    EXPECT_EQ(end(named), "keys-exhausted");
    // The nearest cell of each hotspot is not always the cell the walk chose, so only the pointer differs.
    EXPECT_EQ(without_pointer(named.json), without_pointer(cells.json));
    EXPECT_EQ(actors(named), chapter0_actors({1, 1, 0, 0, 0, 0}, {8, 6, 0, 0, 0, 0}));
}

TEST_F(HeadlessRun, HotspotWalksToTheNearestCellWithDiagonals) {
    // Hotspot 7 holds the points (280-304, 92-123): the nearest cell from (1, 1) is (11, 35), ten
    // PgDn and 24 Right away; hotspot 5 from there is back down and left.
    const RunResult r = run(std::string("Space hotspot:7"), {"--frames", data.file("frames")});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(field(r, "pointer", "row"), 11);
    EXPECT_EQ(field(r, "pointer", "column"), 35);
    const RunResult spelled = run(std::string("Space PgDn*10 Right*24"));
    EXPECT_EQ(r.json, spelled.json);
    EXPECT_EQ(r.screen, spelled.screen);
    // One frame for each byte of the walk: they are typed as a player would.
    EXPECT_TRUE(std::filesystem::exists(data.file("frames/0070.png")));
    EXPECT_FALSE(std::filesystem::exists(data.file("frames/0071.png")));
}

TEST_F(HeadlessRun, AHotspotNoCellPicksEndsTheRunNamingTheToken) {
    // Chapter 0 has no hotspot 9; the outputs are still written, at the wait where the walk was asked.
    const RunResult r = run(std::string("Space Right*3\n  pick:9 Enter"));
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("keys:2:3: pick:9: no cell of the pointer picks hotspot 9"), std::string::npos)
        << r.err;
    EXPECT_EQ(end(r), "keys-exhausted");
    EXPECT_EQ(field(r, "pointer", "column"), 4);

    // At the title the pointer is not on the screen yet: no walk starts there.
    const RunResult title = run(std::string("hotspot:5"));
    EXPECT_EQ(title.exit_status, 1);
    EXPECT_NE(title.err.find("keys:1:1: hotspot:5"), std::string::npos) << title.err;
}

}  // namespace
}  // namespace morvantis::testing
