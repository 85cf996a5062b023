// Opening a data file: retried behind the disk-error prompt, two key bytes an attempt, until it opens.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string_view>

#include "game/files/data_files.h"
#include "game/screen/font.h"
#include "game/screen/screen.h"
#include "game/screen/text.h"
#include "support/display_helpers.h"
#include "support/test_rig.h"

namespace morvantis {
namespace {

// Key bytes one at a time, with a hook that runs as each wait begins.
class PromptHost final : public machine::Host {
  public:
    machine::KeyWait wait_key_byte() override {
        ++waits;
        if (on_wait) on_wait(waits);
        if (keys.empty()) return machine::KeyWait{machine::KeyWait::Kind::exhausted, 0};
        const std::uint8_t b = keys.front();
        keys.pop_front();
        return machine::KeyWait{machine::KeyWait::Kind::byte, b};
    }
    void flush_keys() override {}

    std::deque<std::uint8_t> keys;
    std::function<void(int)> on_wait;
    int waits = 0;
};

// The text at (row, column) onwards is drawn in the font, doubled across, in the planes of `mask`.
::testing::AssertionResult text_shown(const Game& g, int row, int column, std::string_view text, int mask) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Glyph& glyph = font_glyphs()[std::size_t(text[i] - 32)];
        const int c = column + int(i);
        for (int p = 0; p < 4; ++p)
            for (int k = 0; k < 8; ++k) {
                std::uint16_t doubled = 0;
                for (int bit = 0; bit < 8; ++bit)
                    if (((mask >> p) & 1) != 0 && (glyph[std::size_t(k)] & (0x80 >> bit)) != 0)
                        doubled = std::uint16_t(doubled | (0xC000 >> (2 * bit)));
                const std::size_t at = std::size_t((8 * row + k) * 80 + 2 * c);
                const auto& plane = g.machine.ega.plane(p);
                if (plane[at] != (doubled >> 8) || plane[at + 1] != (doubled & 0xFF))
                    return ::testing::AssertionFailure()
                           << "\"" << text[i] << "\" at (" << row << ", " << c << "), plane " << p;
            }
    }
    return ::testing::AssertionSuccess();
}

bool cell_is_untouched(const Game& g, int row, int column) {
    for (int p = 0; p < 4; ++p)
        for (int k = 0; k < 8; ++k)
            for (int b = 0; b < 2; ++b) {
                const std::size_t offset = std::size_t((8 * row + k) * 80 + 2 * column + b);
                if (g.machine.ega.plane(p)[offset] != testing::scribble_byte(p, offset)) return false;
            }
    return true;
}

int occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(OpenDataFile, RetriesBehindThePromptTwoKeyBytesAnAttemptUntilTheFileOpens) {
    struct Case {
        const char* what;
        std::deque<std::uint8_t> keys;  // all but the last are for the prompt
        int appears_at_wait;            // the file is there from this wait on; 0: from the start
        int waits;                      // key bytes taken before the open succeeds
    };
    const Case cases[] = {
        {"present from the start", {'q'}, 0, 0},
        {"two ordinary keys", {'x', 'y', 'q'}, 1, 2},
        {"one extended key gives both bytes", {0, 0x3B, 'q'}, 1, 2},
        {"missing over two attempts", {'x', 'y', 'z', 'w', 'q'}, 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TestRig rig;
        PromptHost host;
        rig.machine.host = &host;
        Game& g = *rig.game;
        set_graphics_mode(g);
        testing::scribble_screen(rig.machine.ega);
        set_colour(g, 14);  // the prompt takes the colour in force
        host.keys = c.keys;
        if (c.appears_at_wait == 0) rig.data.write("music3.bin", {1, 2, 3});
        host.on_wait = [&](int wait) {
            if (wait == c.appears_at_wait) rig.data.write("music3.bin", {1, 2, 3});
        };

        const auto end = rig.run([](Game& game) { ASSERT_GE(open_data_file(game, "music3.bin"), 0); });

        ASSERT_FALSE(end.has_value()) << "the keys ran out at the prompt";
        EXPECT_EQ(host.waits, c.waits);
        EXPECT_EQ(host.keys, std::deque<std::uint8_t>{'q'});
        const bool prompted = c.waits > 0;
        // The name goes to standard error once, however many attempts it takes.
        EXPECT_EQ(occurrences(rig.diagnostics, "\"music3.bin\""), prompted ? 1 : 0) << rig.diagnostics;
        if (prompted) {
            // The prompt stays after the open, in yellow, on a cleared text area.
            EXPECT_TRUE(text_shown(g, 19, 12, " - DISK ERROR - ", 14));
            EXPECT_TRUE(text_shown(g, 21, 10, " - PRESS ANY KEY - ", 14));
            EXPECT_TRUE(text_shown(g, 23, 30, " ", 14));
        } else {
            EXPECT_TRUE(cell_is_untouched(g, 19, 15));
            EXPECT_TRUE(cell_is_untouched(g, 23, 30));
        }
        // Beside and under the text area nothing changes.
        EXPECT_TRUE(cell_is_untouched(g, 19, 5));
        EXPECT_TRUE(cell_is_untouched(g, 24, 30));
    }
}

}  // namespace
}  // namespace morvantis
