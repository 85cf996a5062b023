// The state JSON a headless run writes: its keys, and the strict reader the tests read it with.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/headless_story.h"

namespace morvantis::testing {
namespace {

TEST_F(HeadlessRun, StateJsonHasExactlyTheListedKeys) {
    const RunResult r = run(std::string("Space"));
    ASSERT_EQ(r.exit_status, 0) << r.err;
    const Json state = r.state();
    EXPECT_EQ(keys_of(state),
              (Names{"end",          "chapter",        "actor_chosen",   "current_actor",
                     "flags",        "actors",         "current_scene",  "current_page",
                     "last_picture", "last_picture_x", "last_picture_y", "loaded_chapter_changed",
                     "pointer",      "text_cursor",    "text_line",      "text_margin",
                     "text_colour",  "dither_choice",  "music",          "ticks",
                     "files_opened"}));
    EXPECT_EQ(keys_of(state.at("pointer")), (Names{"row", "column", "visible"}));
    EXPECT_EQ(keys_of(state.at("text_cursor")), (Names{"row", "column"}));
    EXPECT_EQ(keys_of(state.at("music")),
              (Names{"enabled", "position", "countdown", "note_length", "tempo", "octave_offset"}));
    const Json& all = state.at("actors");
    ASSERT_TRUE(all.is_array()) << all;
    ASSERT_EQ(all.size(), 20u);
    for (const Json& a : all) EXPECT_EQ(keys_of(a), (Names{"first_scene", "started", "page"}));
}

// The state tests are only as good as their reader: one that took a malformed file would pass a writer
// that drops a comma or an escape.
TEST(StateReader, TakesOnlyOneWellFormedObject) {
    for (const char* malformed : {
             R"({"a": 1 "b": [1, 2]})",     // no comma between members
             R"({"a": [1 2 3]})",           // nor between elements
             R"({"a": 1,})",                // a trailing comma
             R"({"a": "x\qy"})",            // an escape JSON does not have
             "{\"a\": \"line\nbreak\"}",    // a control character left unescaped
             R"({"a": 1} {"b": 2})",        // text after the object
             R"({"a": 1)",                  // cut short
             R"({"a": {"b": 1, "b": 2}})",  // a key twice in one object
             R"([1, 2])",                   // not an object
             R"({'a': 1})",                 // not JSON's quotes
         }) {
        SCOPED_TRACE(malformed);
        EXPECT_ANY_THROW(parse_state(malformed));
    }
    // The same key in two objects is no repeat; strings come back unescaped; members keep their order.
    const Json state = parse_state(R"({"z": {"k": 1}, "a": {"k": 2}, "s": "q\"b\\\u0001\u00e9"})");
    EXPECT_EQ(keys_of(state), (Names{"z", "a", "s"}));
    EXPECT_EQ(state.at("s").get<std::string>(), "q\"b\\\x01\xc3\xa9");
    EXPECT_EQ(integer(state.at("a").at("k")), 2);
    EXPECT_ANY_THROW(integer(parse_state(R"({"n": 1.5})").at("n")));
    EXPECT_ANY_THROW(integer(state.at("s")));
}

}  // namespace
}  // namespace morvantis::testing
