// The window's settings file: what it keeps comes back as it was, and a line it cannot read is left
// out with a warning while the others count.
#include <gtest/gtest.h>

#include "host/window_settings.h"

namespace morvantis::testing {
namespace {

// Options go out through window_settings_text and come back through read_window_settings, which
// takes starting options and adds a warning to the caller's vector for a line it rejects. One test
// makes the round trip, the other feeds hand-written text and checks values and warnings together.
TEST(WindowSettings, WhatIsWrittenReadsBackAsItWas) {
    host::WindowOptions chosen;
    chosen.aspect = host::WindowAspect::square;
    chosen.scale = 2;
    chosen.integer_scaling = true;
    chosen.fullscreen = true;
    chosen.volume_percent = 35;
    chosen.mute = true;
    chosen.hints = true;
    chosen.speak = true;
    // The last remap sends one byte, '?'; the array's second byte is padding outside the length of
    // 1.
    chosen.keys = {{host::KeyPosition::q, host::pc_keys::esc.bytes()},
                   {host::KeyPosition::f3, host::pc_keys::f1.bytes()},
                   {host::KeyPosition::page_down, host::KeyBytes{{'?', 0}, 1}}};
    std::vector<std::string> warnings;
    const host::WindowOptions read =
        host::read_window_settings(host::window_settings_text(chosen), {}, warnings);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(host::window_settings_text(read), host::window_settings_text(chosen));
    EXPECT_EQ(read.keys, chosen.keys);
    // Without this, a writer that ignored its options would still pass the text comparison above.
    EXPECT_NE(host::window_settings_text(read), host::window_settings_text({}));
}

TEST(WindowSettings, BadOrUnknownLinesAreLeftOutWithAWarningAndTheRestCount) {
    const std::string text =
        "# kept\n"
        "  mute = on   # trailing comment\n"
        "volume = 101\n"
        "volume=40\r\n"
        "scale = 0\n"
        "scale = 3x\n"
        "colour = blue\n"
        "hints = yes\n"
        "aspect = square\n"
        "fullscreen\n"
        "key q = esc\n"
        "key F13 = Enter\n"
        "key w = NoSuchKey\n"
        "key Q = F2\n"
        "\n";
    std::vector<std::string> warnings;
    const host::WindowOptions read = host::read_window_settings(text, {}, warnings);
    EXPECT_TRUE(read.mute);
    // 101 is rejected, not clamped to 100.
    EXPECT_EQ(read.volume_percent, 40);
    // 3x is refused whole, not read as 3, so neither scale line moves the default.
    EXPECT_EQ(read.scale, host::WindowOptions{}.scale);
    EXPECT_FALSE(read.hints);
    EXPECT_FALSE(read.fullscreen);
    EXPECT_EQ(read.aspect, host::WindowAspect::square);
    const std::vector<std::string> expected = {
        "line 3 ignored: volume = 101",     "line 5 ignored: scale = 0",
        "line 6 ignored: scale = 3x",       "line 7 ignored: colour = blue",
        "line 8 ignored: hints = yes",      "line 10 ignored: fullscreen",
        "line 12 ignored: key F13 = Enter", "line 13 ignored: key w = NoSuchKey",
    };
    // Comparing whole vectors also proves that accepted, comment and blank lines add no warning.
    EXPECT_EQ(warnings, expected);
    // A key named twice takes the later line.
    EXPECT_EQ(read.keys, (std::vector<host::KeyRemap>{{host::KeyPosition::q, host::KeyBytes{{0, 60}, 2}}}));
}

}  // namespace
}  // namespace morvantis::testing
