/*
 * Checks the text form of the palette file and the readable report on a saved-game slot. The
 * palette test builds a complete source text, turns it into the file's 64 bytes and prints it
 * back; its companion damages the text or the file and compares the located message. The slot test
 * encodes a StoryState, describes the bytes and searches the report for separate lines, so the
 * order of those lines is left open.
 */
#include <gtest/gtest.h>

#include "game/story/saved_games.h"
#include "kit/palette_source.h"
#include "kit/slot_text.h"

namespace morvantis::kit {
namespace {

std::string palette_source(const std::string& second_entry_0) {
    std::string s = "first-table\n";
    for (int c = 0; c < 16; ++c)
        s += "  " + std::to_string(c) + ": " + std::to_string(c) + " " + std::to_string(15 - c) + "\n";
    s += "second-table\n  0: " + second_entry_0 + "\n";
    for (int c = 1; c < 16; ++c) s += "  " + std::to_string(c) + ": white 0\n";
    return s;
}

TEST(PaletteSource, TablesBecomeTheFilesBytesAndBack) {
    auto palette = parse_palette_source(palette_source("light-grey dark-gray"), "p.txt");
    ASSERT_TRUE(palette.ok()) << palette.problem().describe();
    EXPECT_EQ(palette.value()[2 * 5], 5);
    EXPECT_EQ(palette.value()[2 * 5 + 1], 10);
    EXPECT_EQ(palette.value()[32], 7);
    EXPECT_EQ(palette.value()[33], 8);
    EXPECT_EQ(palette.value()[34], 15);

    // The game reads only the low four bits; a file with others set still comes back byte for byte.
    PaletteBytes file = palette.value();
    // Byte 9 is the second colour of source colour 4 in the first table (2 * 4 + 1); it held 15 -
    // 4 = 11.
    file[9] = 0xF3;
    auto read = read_palette_file(file, "Palette.dat");
    ASSERT_TRUE(read.ok());
    auto again = parse_palette_source(print_palette_source(read.value()), "p.txt");
    ASSERT_TRUE(again.ok()) << again.problem().describe();
    EXPECT_EQ(again.value(), file);
}

TEST(PaletteSource, BadSourcesAndFilesSaySo) {
    std::string missing = palette_source("0 0");
    // Nine characters are the whole line with its newline. No entry is left to point at, so the
    // error gives the position of the table's heading.
    missing.erase(missing.find("  7: 7 8\n"), 9);
    const struct {
        std::string source;
        std::string problem;
    } cases[] = {
        {palette_source("pink 0"),
         "p.txt:19:6: expected a screen colour (0-15 or a colour name), found \"pink\""},
        {palette_source("0"), "p.txt:19:7: expected a screen colour"},
        {missing, "p.txt:1:1: first-table gives no colours for source colour 7"},
        {"  0: 1 2\n", "p.txt:1:3: expected first-table or second-table before the entries"},
        {"first-table\n  16: 1 2\n", "p.txt:2:3: a source colour must be 0 to 15, not 16"},
        {"first-table\n  1: 1 2\n  1: 3 4\n", "p.txt:3:3: source colour 1 is already given on line 2"},
    };
    for (const auto& c : cases) {
        auto palette = parse_palette_source(c.source, "p.txt");
        ASSERT_FALSE(palette.ok()) << c.problem;
        EXPECT_EQ(palette.problem().describe().substr(0, c.problem.size()), c.problem);
    }
    // Forty bytes have offsets 0 to 39, so the message names byte 40, where the data stops.
    auto short_file = read_palette_file(std::vector<std::uint8_t>(40, 0), "Palette.dat");
    ASSERT_FALSE(short_file.ok());
    EXPECT_EQ(short_file.problem().describe().substr(0, 47),
              "Palette.dat: byte 40: Palette.dat holds 64 byte");
}

TEST(SlotText, ShowsTheStateAndWhetherTheGameTakesIt) {
    StoryState state;
    state.chapter = 3;
    state.actor_chosen = 1;
    state.current_actor = 2;
    state.flags[7] = 1;
    state.flags[200] = 1;
    // Index 1 is reported as actor 2, and page 3 counted from first scene 14 is scene 14 + 3 - 1 =
    // 16.
    state.actors[1] = ActorRecord{14, 1, 3, 0};
    const auto bytes = encode_slot(state);
    auto report = describe_slot(bytes, "qavo4");
    ASSERT_TRUE(report.ok());
    EXPECT_TRUE(report.value().accepted);
    for (const std::string line :
         {"chapter 3\n", "actor_chosen 1\n", "current_actor 2\n", "flags set: 7 200\n",
          "actor 2: first_scene 14, started 1, page 3 (scene 16)\n", "the game accepts this slot\n"})
        EXPECT_NE(report.value().text.find(line), std::string::npos) << line << report.value().text;

    state.chapter = 5;
    // Page 70 leads to scene 14 + 70 - 1 = 83. A slot the game refuses is still described, with
    // both bad values marked in one report.
    state.actors[1].page = 70;
    auto refused = describe_slot(encode_slot(state), "qavo4");
    ASSERT_TRUE(refused.ok());
    EXPECT_FALSE(refused.value().accepted);
    EXPECT_NE(refused.value().text.find("chapter 5   <- not a chapter the game plays"), std::string::npos);
    EXPECT_NE(refused.value().text.find("page 70 (scene 83, outside the scene table)"), std::string::npos);

    // These bytes were encoded before the state was changed, so only their length is wrong.
    auto short_slot = describe_slot(std::span(bytes).first(100), "qavo4");
    ASSERT_FALSE(short_slot.ok());
    EXPECT_EQ(short_slot.problem().describe(),
              "qavo4: byte 100: a slot file holds 340 bytes, this one only 100");
}

}  // namespace
}  // namespace morvantis::kit
