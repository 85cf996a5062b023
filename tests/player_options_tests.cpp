// The player's choices as the page's URL gives them: each parameter becomes the option it stands for
// when the command line would take its value, and nothing else reaches the engine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/player_options.h"

namespace morvantis::host {
namespace {

using Words = std::vector<std::string>;

TEST(PlayerOptions, AUrlParameterIsItsOptionOnlyWithAValueTheOptionTakes) {
    const struct {
        const char* parameters;
        Words words;
    } cases[] = {
        {"aspect=square", {"--aspect", "square"}},
        {"aspect=4:3", {"--aspect", "4:3"}},
        {"record=\naspect=square\ntouch=", {"--aspect", "square"}},  // the page's own are not the engine's
        {"aspect=round", {}},
        {"aspect=", {}},
        {"aspect", {}},
        {"Aspect=square", {}},
        {"aspect=square\naspect=4:3", {"--aspect", "square"}},  // the first, as the page's query reads it
        {"scale=2\nmute=", {}},                                 // the window's, which the page has not
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(url_arguments(c.parameters), c.words) << c.parameters;
}

}  // namespace
}  // namespace morvantis::host
