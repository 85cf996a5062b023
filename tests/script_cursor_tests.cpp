#include <gtest/gtest.h>

#include <variant>

#include "host/script_cursor.h"

namespace morvantis::host {
namespace {

// A guide whose answer the test changes between the cursor's steps, and that counts its questions.
struct FakeGuide final : PointerGuide {
    std::optional<std::vector<std::uint8_t>> walk_to_hotspot(int hotspot) const override {
        asked.push_back(hotspot);
        return answer;
    }
    std::optional<std::vector<std::uint8_t>> answer;
    mutable std::vector<int> asked;
};

ScriptCursor cursor_for(const char* text) {
    return ScriptCursor(std::get<KeyScript>(parse_key_script(text)));
}

// Every token the cursor gives, bytes as numbers and waits as "w" and the ticks.
std::string drain(ScriptCursor& c) {
    std::string out;
    while (const KeyToken* t = c.next()) {
        out += (out.empty() ? "" : " ") +
               (t->kind == KeyToken::Kind::wait ? "w" + std::to_string(t->ticks) : std::to_string(t->byte));
        c.advance();
    }
    return out;
}

TEST(ScriptCursor, HotspotTokensBecomeTheWalkWhenTheyComeUp) {
    FakeGuide guide;
    ScriptCursor c = cursor_for("Enter pick:3 wait:2 hotspot:4 Space");
    c.set_guide(&guide);
    ASSERT_EQ(c.next()->byte, 13);
    EXPECT_TRUE(guide.asked.empty());  // not before the game has taken the Enter
    c.advance();
    guide.answer = std::vector<std::uint8_t>{0, 0x51, 0, 0x4D};
    EXPECT_EQ(c.next()->byte, 0);
    EXPECT_EQ(guide.asked, std::vector<int>{3});
    c.advance();
    EXPECT_EQ(c.next()->byte, 0x51);
    c.advance();
    EXPECT_EQ(c.next()->byte, 0);
    c.advance();
    EXPECT_EQ(c.next()->byte, 0x4D);
    c.advance();
    guide.answer = std::vector<std::uint8_t>{};  // already there: nothing to walk
    EXPECT_EQ(drain(c), "13 w2 32");
    EXPECT_EQ(guide.asked, (std::vector<int>{3, 4}));
    EXPECT_FALSE(c.failure());
}

// Repeats are given one at a time: an extended key's two bytes alternate, a hotspot walks afresh each
// time, and lines appended after the last token follow on from where the cursor is.
TEST(ScriptCursor, GivesRepeatsOneAtATime) {
    FakeGuide guide;
    guide.answer = std::vector<std::uint8_t>{0, 0x50};
    ScriptCursor c = cursor_for("Right*3 wait:2*2 pick:1*2 x*2");
    c.set_guide(&guide);
    EXPECT_EQ(drain(c), "0 77 0 77 0 77 w2 w2 0 80 13 0 80 13 120 120");
    EXPECT_EQ(guide.asked, (std::vector<int>{1, 1}));
    c.append(std::get<KeyScript>(parse_key_script("Up*2 Enter")));
    EXPECT_EQ(drain(c), "0 72 0 72 13");
    EXPECT_EQ(c.next(), nullptr);
}

TEST(ScriptCursor, AHotspotNoCellReachesStopsTheScriptAtItsToken) {
    FakeGuide guide;
    ScriptCursor c = cursor_for("Space\n  Right pick:9 Enter");
    c.set_guide(&guide);
    EXPECT_EQ(drain(c), "32 0 77");
    ASSERT_TRUE(c.failure());
    EXPECT_EQ(c.failure()->line, 2);
    EXPECT_EQ(c.failure()->column, 9);
    EXPECT_NE(c.failure()->message.find("pick:9"), std::string::npos) << c.failure()->message;
    EXPECT_EQ(c.next(), nullptr);

    ScriptCursor blind = cursor_for("hotspot:1");
    EXPECT_EQ(blind.next(), nullptr);
    EXPECT_TRUE(blind.failure());
}

}  // namespace
}  // namespace morvantis::host
