// The build's problem as the window shows it: read from a file anyone may write, so any bytes and any
// size, and drawn as lines the overlay's font and width can hold.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/build_problems.h"
#include "common/replace_file.h"
#include "host/build_problem_panel.h"
#include "support/test_rig.h"

namespace morvantis::host {
namespace {

using testing::TempDir;
using Lines = std::vector<std::string>;

TEST(BuildProblemPanel, ThePlaceComesFirstAndTheMessageIsWrappedDrawableAndCut) {
    struct Case {
        std::string problem;
        std::size_t columns;
        std::size_t most;
        Lines lines;
    };
    const std::vector<Case> cases = {
        {"ch1/story.txt:19:4: hotspot 8: is inverted",
         40,
         5,
         {"ch1/story.txt:19:4", "hotspot 8: is inverted"}},
        // Broken at the last space that fits; a word longer than a line is broken where the line ends.
        {"a.txt:1: one two three four", 10, 5, {"a.txt:1", "one two", "three four"}},
        {"f:2: abcdefghijklmnop", 8, 5, {"f:2", "abcdefgh", "ijklmnop"}},
        // No place: the whole line is the message.
        {"no place at all", 40, 5, {"no place at all"}},
        // A tab is a space, a control byte a '?', a UTF-8 sequence one '?', a CR at the end nothing.
        {"f:1: \xc3\xa9t\xc3\xa9\t\x01x\r", 40, 5, {"f:1", "?t? ?x"}},
        {"f:1: \xff\xfe\x80", 40, 5, {"f:1", "??"}},
        // Past the last line there may be: cut, and said to be.
        {"f:1: aaaa bbbb cccc dddd eeee", 9, 3, {"f:1", "aaaa bbbb", "cccc d..."}},
        {std::string(50, 'x'), 10, 2, {"xxxxxxxxxx", "xxxxxxx..."}},
        {"", 40, 5, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(build_problem_lines(c.problem, c.columns, c.most), c.lines) << c.problem;
    // Whatever the bytes, no line is wider than asked or holds what the font cannot draw.
    std::string every_byte;
    for (int b = 0; b < 256; ++b) every_byte += char(b);
    for (const std::string& line : build_problem_lines(every_byte + every_byte, 30, 20)) {
        EXPECT_LE(line.size(), 30u);
        for (const char ch : line) EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << int(ch);
    }
}

TEST(BuildProblemPanel, OnlyTheFilesStartIsReadAndNoFileOfAnotherKindIsOpened) {
    TempDir dir;
    std::string error;
    const std::string path = dir.file(build_problems_name);
    // A file far larger than the build writes still shows its first line.
    ASSERT_TRUE(write_whole_file(path, "f:1: first\n" + std::string(8 << 20, 'y'), error)) << error;
    EXPECT_EQ(first_build_problem(dir.path().string()), "f:1: first");
    // One endless line: its first 4 KiB.
    ASSERT_TRUE(write_whole_file(path, std::string(1 << 20, 'z'), error)) << error;
    EXPECT_EQ(first_build_problem(dir.path().string()), std::string(4096, 'z'));
    // A FIFO under the name holds nothing up (the window would stop with it) and names no problem.
    std::filesystem::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(first_build_problem(dir.path().string()), "");
}

TEST(BuildProblemPanel, ThePanelLiesAtTheBottomOfTheLayerAndOnlyWhileThereIsAProblem) {
    OverlayLayer layer(WindowAspect::four_three);
    draw_build_problem(layer, "");
    EXPECT_EQ(std::count(layer.pixels().begin(), layer.pixels().end(), 0u),
              std::ptrdiff_t(layer.pixels().size()));
    draw_build_problem(layer, "chapter1/messages.txt:19:22: message 40: writes over its scene's text");
    const auto row_drawn = [&](int y) {
        for (int x = 0; x < layer.width(); ++x)
            if (layer.pixels()[std::size_t(y) * std::size_t(layer.width()) + std::size_t(x)] != 0)
                return true;
        return false;
    };
    EXPECT_TRUE(row_drawn(layer.height() - 10));
    EXPECT_FALSE(row_drawn(layer.height() / 2));  // the game's picture stays to be seen
    EXPECT_FALSE(row_drawn(layer.height() - 1));  // inset from the edge
}

}  // namespace
}  // namespace morvantis::host
