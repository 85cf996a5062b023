// When the window and the page say the music switched: after F1 or F2 reached the game as keys, once
// each, and never for the same bytes typed as characters or as the second byte of another key.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "host/key_script.h"
#include "host/music_key_watch.h"

namespace morvantis::host {
namespace {

// Whether the watch says so at each wait of the game: after each token's bytes.
std::vector<bool> noticed_after(const char* script) {
    const auto parsed = parse_key_script(script);
    const KeyScript& keys = std::get<KeyScript>(parsed);
    MusicKeyWatch watch;
    std::vector<bool> noticed;
    for (const ScriptToken& token : keys.tokens) {
        if (token.extended) watch.byte_given(0);
        watch.byte_given(token.byte);
        noticed.push_back(watch.take_given());
    }
    return noticed;
}

TEST(MusicKeyWatch, SaysSoOnceAfterF1OrF2AndForNoOtherBytes) {
    const struct {
        const char* keys;
        std::vector<bool> noticed;
    } cases[] = {
        {"F1 Space F2", {true, false, true}},
        {"; < 0x3B 0x3C", {false, false, false, false}},  // F1's and F2's scan codes as characters
        {"F3 Del F9", {false, false, false}},
        {"0x00 0x00 0x3B", {false, false, false}},  // the second 0 is a scan code, not a prefix
        {"0x00 0x3C", {false, true}},
    };
    for (const auto& c : cases) EXPECT_EQ(noticed_after(c.keys), c.noticed) << c.keys;
}

}  // namespace
}  // namespace morvantis::host
