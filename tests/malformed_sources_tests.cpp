// The kit's readers on sources and files that fuzzing found faults with: each is refused with a problem
// that names where it is, never read past its end.
#include <gtest/gtest.h>

#include <string>

#include "kit/story_source.h"

namespace morvantis::kit {
namespace {

TEST(MalformedStorySources, ALineEndingBeforeItsNumberIsRefusedAtTheEndOfTheLine) {
    struct Case {
        const char* source;
        int line;
        const char* expected;
    };
    const Case cases[] = {
        {"hotspot", 1, "expected a hotspot number"},
        {"\n# a comment\nhotspot   \n", 3, "expected a hotspot number"},
        {"actor", 1, "expected an actor number"},
    };
    for (const Case& c : cases) {
        const auto story = parse_story_source(c.source, "story.txt");
        ASSERT_FALSE(story.ok()) << c.source;
        EXPECT_EQ(story.problem().line, c.line) << c.source;
        EXPECT_NE(story.problem().text.find(c.expected), std::string::npos) << story.problem().describe();
    }
}

}  // namespace
}  // namespace morvantis::kit
