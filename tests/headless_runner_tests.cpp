// The whole program, run headless on the fixture data set with key scripts, and checked through what it
// writes: the state JSON, the raw screen and the speaker log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/fixture_data.h"
#include "support/headless_run.h"
#include "support/test_rig.h"

namespace morvantis::testing {
namespace {

using Numbers = std::vector<long>;
using Names = std::vector<std::string>;

// Pointer cells on the hotspots of chapter 0, which the fixture's story files share. The hot point is
// (8 x column + 3, 8 x row + 5) on the 320 x 200 grid.
struct Cell {
    int row;
    int column;
};
constexpr Cell hotspot_cells[] = {
    {5, 12},   // 0: none
    {18, 9},   // 1: previous choice  (75, 149)
    {21, 9},   // 2: next choice      (75, 173)
    {18, 7},   // 3: previous actor   (59, 149)
    {21, 7},   // 4: next actor       (59, 173)
    {18, 4},   // 5: continue         (35, 149)
    {18, 12},  // 6: confirm choice   (99, 149)
    {12, 36},  // 7: actors 1 and 2   (291, 101)
    {8, 31},   // 8: actors 3 and 4   (251, 69)
};

// Picks hotspots in turn: "5" picks hotspot 5; "5:2,6" picks hotspot 5 and then, in the choice loop
// that opens, hotspots 2 and 6; ":1" picks hotspot 1 in a choice loop already open.
Walk& play(Walk& walk, const std::string& plan) {
    auto pick = [&walk](const std::string& hotspot, const char* where) {
        const Cell c = hotspot_cells[std::stoi(hotspot)];
        walk.pick(c.row, c.column, where + hotspot);
    };
    std::istringstream steps(plan);
    std::string step;
    while (steps >> step) {
        const std::size_t colon = step.find(':');
        if (colon != 0) pick(step.substr(0, colon), "hotspot ");
        if (colon == std::string::npos) continue;
        std::istringstream choices(step.substr(colon + 1));
        std::string choice;
        while (std::getline(choices, choice, ',')) pick(choice, "choice loop: hotspot ");
    }
    return walk;
}

Walk started() {
    return Walk().keys("Space  # the title");
}

// Chapter 0's built-in story, played to the end marker of actor 2. Actor 2's last page needs flags from
// every other thread, so the walk goes through all of them; the comments say what each stretch is for.
// Actors 1 and 2: flag 1 opens actor 1's choice (flag 11), which opens actor 2's page 2; flag 3 from
// actor 2 lets actor 1 play page 6 (flag 4) before actor 2's page 5 moves actor 1 on; actor 1 then waits
// at page 8 for flags 6 and 18.
const std::string actors_1_and_2 = "7 5 4 5 5 3 5:6 5 5 4 5 5 3 5 4 5 3 5";
// Actors 3 and 4 trade flags 13 and 14, 15, then 16 and 19 (actor 4's choice browsed to its third
// message and back before the first is confirmed), 17 and 18, and finish with flag 21; both end at 0.
const std::string actors_3_and_4 = "8 5 4 5 3 5:6 5 4 5 5 5 5:2,2,2,1,1,6 5 5 5 3 5 5:6 4 5 3 5";
// Actor 1 (flag 20), actor 2 (flag 7, which gives actor 5 its first page), actor 1 (flag 8), actor 5
// (flag 22), actor 2 (flag 9), and actor 1's choice (flag 10), which leaves actor 1 at page 0.
const std::string to_actor_1_last_choice = "3 3 5 4 5 3 5 5 5 4 4 5 5 3 5 3 5:6";
// Actor 5 (flag 12), and back to actor 2 on its last page.
const std::string to_actor_2_last_page = "4 4 5 3";

Walk chapter0_to_last_page() {
    Walk w = started();
    play(w, actors_1_and_2);
    play(w, actors_3_and_4);
    play(w, to_actor_1_last_choice);
    return play(w, to_actor_2_last_page);
}

Walk chapter0_complete() {
    Walk w = chapter0_to_last_page();
    return play(w, "5");
}

// A chapter of the fixture's own story: start actors 1 and 2, play page 1, confirm the first choice of
// page 2, which gives actor 1 the end marker.
Walk& play_fixture_chapter(Walk& w) {
    return play(w, "7 5 5:6");
}

const Names chapter0_opening = {"Palette.dat", "garde0.bin", "prese0.bin", "texte5.bin",
                                "texte0.bin",  "image0.bin", "music0.bin"};
Names opening_of(int chapter) {
    const std::string d(1, char('0' + chapter));
    Names names = {"prese" + d + ".bin", "texte5.bin", "texte" + d + ".bin", "image" + d + ".bin",
                   "music" + d + ".bin"};
    if (chapter != 0) names.push_back("str" + d + ".dat");
    return names;
}
Names operator+(Names a, const Names& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Actor {
    long first_scene, started, page;
    bool operator==(const Actor&) const = default;
};
std::vector<Actor> actors(const RunResult& r) {
    std::vector<Actor> out;
    const Json state = r.state();  // kept: a loop over r.state().at(...) would read a destroyed temporary
    for (const Json& a : state.at("actors"))
        out.push_back({integer(a.at("first_scene")), integer(a.at("started")), integer(a.at("page"))});
    return out;
}
std::ostream& operator<<(std::ostream& os, const Actor& a) {
    return os << "{" << a.first_scene << "," << a.started << "," << a.page << "}";
}
// Actors 1-6 of chapter 0 with their pages and started bytes; the rest are all zero.
std::vector<Actor> chapter0_actors(std::vector<long> started, std::vector<long> pages) {
    const long first[] = {0, 14, 22, 30, 40, 43};
    std::vector<Actor> out(20, Actor{0, 0, 0});
    for (std::size_t i = 0; i < 6; ++i) out[i] = {first[i], started[i], pages[i]};
    return out;
}

Numbers flags(const RunResult& r) {
    Numbers out;
    const Json state = r.state();
    for (const Json& f : state.at("flags")) out.push_back(integer(f));
    return out;
}
Names files(const RunResult& r) {
    return r.state().at("files_opened").get<Names>();
}
std::string end(const RunResult& r) {
    return r.state().at("end").get<std::string>();
}
long field(const RunResult& r, const char* key) {
    return integer(r.state().at(key));
}
long field(const RunResult& r, const char* object, const char* key) {
    return integer(r.state().at(object).at(key));
}
Numbers range(long first, long last) {
    Numbers out;
    for (long f = first; f <= last; ++f) out.push_back(f);
    return out;
}

// The screen colour of a source pixel (two screen pixels across) on an even screen row.
int source_pixel(const RunResult& r, int x, int y) {
    return r.pixel(2 * x, y);
}

// The colours of the text area, text rows 18-23 and columns 10-38, where no pointer cell of these
// walks lies.
std::vector<std::uint8_t> text_area(const RunResult& r) {
    std::vector<std::uint8_t> pixels;
    for (int y = 144; y < 192; ++y)
        for (int x = 160; x < 624; ++x) pixels.push_back(std::uint8_t(r.pixel(x, y)));
    return pixels;
}

std::set<int> cell_colours(const RunResult& r, int row, int column) {
    std::set<int> colours;
    for (int y = 8 * row; y < 8 * row + 8; ++y)
        for (int x = 16 * column; x < 16 * column + 16; ++x) colours.insert(r.pixel(x, y));
    return colours;
}

class HeadlessRun : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(write_fixture_data(data.path().string(), error)) << error;
    }
    RunResult run(const Walk& w, const std::vector<std::string>& extra = {}) const {
        return run_headless(data, w.script(), extra);
    }
    RunResult run(const std::string& keys, const std::vector<std::string>& extra = {}) const {
        return run_headless(data, keys, extra);
    }
    TempDir data;
};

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

TEST_F(HeadlessRun, TitleWaitsForSpaceOrEnterAndTheRunEndsWhenTheKeysRunOut) {
    // Only Space and Enter leave the title; other keys, Esc among them, are read and ignored.
    struct Case {
        const char* keys;
        bool in_chapter;
    };
    for (const Case c :
         {Case{"", false}, Case{"Esc x Up", false}, Case{"Esc x Up Enter", true}, Case{"Space", true}}) {
        SCOPED_TRACE(c.keys);
        const RunResult r = run(std::string(c.keys));
        ASSERT_EQ(r.exit_status, 0) << r.err;
        EXPECT_EQ(end(r), "keys-exhausted");
        const bool in_chapter = c.in_chapter;
        EXPECT_EQ(files(r), in_chapter ? chapter0_opening : (Names{"Palette.dat", "garde0.bin"}));
        EXPECT_EQ(field(r, "pointer", "visible"), in_chapter ? 1 : 0);
        EXPECT_EQ(field(r, "music", "enabled"), in_chapter ? 1 : 0);
        EXPECT_EQ(field(r, "ticks"), 0);
        if (!in_chapter) {
            // The title picture under the second dithering table: its bands of 40 rows, black as blue.
            EXPECT_EQ(r.area_colour(0, 0, 640, 40), 1);
            EXPECT_EQ(r.area_colour(0, 80, 640, 40), 5);
        }
    }
}

TEST_F(HeadlessRun, Chapter0PlaysToTheEndMarkerOfActor2AndOpensChapter1) {
    Walk w = started();
    play(w, actors_1_and_2);
    RunResult r = run(w);
    EXPECT_EQ(actors(r), chapter0_actors({1, 1, 0, 0, 0, 0}, {8, 6, 0, 0, 0, 0}));
    EXPECT_EQ(flags(r), (Numbers{1, 2, 3, 4, 5, 11}));
    EXPECT_EQ(field(r, "current_actor"), 1);
    EXPECT_EQ(field(r, "current_scene"), 7);

    play(w, actors_3_and_4);
    r = run(w);
    EXPECT_EQ(actors(r), chapter0_actors({1, 1, 1, 1, 0, 0}, {8, 6, 0, 0, 0, 0}));
    EXPECT_EQ(flags(r), (Numbers{1, 2, 3, 4, 5, 6, 11, 13, 14, 15, 16, 17, 18, 19, 21}));
    EXPECT_EQ(field(r, "current_actor"), 3);
    EXPECT_EQ(field(r, "current_page"), 0);

    play(w, to_actor_1_last_choice);
    r = run(w);
    EXPECT_EQ(field(r, "current_actor"), 1);
    EXPECT_EQ(field(r, "current_page"), 0);
    EXPECT_EQ(field(r, "current_scene"), 65535);  // first_scene 0 + page 0 - 1, as a 16-bit value
    EXPECT_EQ(flags(r), (Numbers{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22}));

    r = run(chapter0_to_last_page());
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(field(r, "chapter"), 0);
    // Actor 5 was given its pages by the story, never started by a hotspot.
    EXPECT_EQ(actors(r), chapter0_actors({1, 1, 1, 1, 0, 0}, {0, 8, 0, 0, 0, 0}));
    EXPECT_EQ(flags(r), range(1, 22));
    EXPECT_EQ(field(r, "current_actor"), 2);
    EXPECT_EQ(field(r, "current_page"), 8);
    EXPECT_EQ(field(r, "current_scene"), 21);

    r = run(chapter0_complete());
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(end(r), "keys-exhausted");
    EXPECT_EQ(field(r, "chapter"), 1);
    // The new chapter's actor table, its flags cleared and no actor chosen; the working state keeps the
    // page 99 that ended chapter 0 (scene 14 + 99 - 1).
    std::vector<Actor> chapter1(20, Actor{0, 0, 0});
    chapter1[1].first_scene = 2;
    EXPECT_EQ(actors(r), chapter1);
    EXPECT_EQ(flags(r), Numbers{});
    EXPECT_EQ(field(r, "actor_chosen"), 0);
    EXPECT_EQ(field(r, "loaded_chapter_changed"), 0);
    EXPECT_EQ(field(r, "current_actor"), 2);
    EXPECT_EQ(field(r, "current_page"), 99);
    EXPECT_EQ(field(r, "current_scene"), 112);
    EXPECT_EQ(field(r, "dither_choice"), 1);
    EXPECT_EQ(files(r), chapter0_opening + opening_of(1));
    // Chapter 1's frame: its sky, black in the source, shows dark blue through the second table.
    EXPECT_EQ(source_pixel(r, 100, 10), fixture_screen_colour(1, fixture_sky_colour(1)));
    EXPECT_EQ(fixture_screen_colour(1, fixture_sky_colour(1)), 1);
    EXPECT_TRUE(r.cell_has_ink(19, 11));  // the chapter title
}

TEST_F(HeadlessRun, APageShowsItsPictureTextAndPortrait) {
    // Actor 2's first page: picture 7 at (88, 56), message 7, and actor 2's portrait at cell column 1.
    Walk w = started();
    const RunResult r = run(play(w, "7 5 4 5"));
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(field(r, "last_picture"), 7);
    EXPECT_EQ(field(r, "last_picture_x"), 88);
    EXPECT_EQ(field(r, "last_picture_y"), 56);
    EXPECT_EQ(source_pixel(r, 88 + 2, 56 + 2), fixture_picture_colour(7));
    EXPECT_EQ(source_pixel(r, 88, 56 + 2), fixture_border_colour);
    EXPECT_EQ(source_pixel(r, 88 + 40, 56 + 2),
              fixture_screen_colour(0, fixture_sky_colour(0)));  // beside it
    EXPECT_EQ(source_pixel(r, 8 + 2, 190),
              fixture_picture_colour(2));  // the portrait, under the pointer's row
    EXPECT_TRUE(r.cell_has_ink(18, 10));
    EXPECT_TRUE(r.cell_has_ink(19, 10));
    EXPECT_FALSE(r.cell_has_ink(23, 20));
    EXPECT_EQ(field(r, "pointer", "row"), 18);
    EXPECT_EQ(field(r, "pointer", "column"), 4);
    EXPECT_EQ(field(r, "pointer", "visible"), 1);
}

TEST_F(HeadlessRun, ChoicesAreBrowsedAndConfirmed) {
    // Actor 1's page 2 (scene 1) offers choices 40 and 41, once actor 2's first page set flag 1.
    const std::string to_the_choice = "7 5 4 5 3 5";
    Walk w = started();
    play(w, to_the_choice);
    const RunResult first = run(w);
    Walk next = w;
    const RunResult second = run(play(next, ":2"));
    Walk past_the_last = next;
    const RunResult still_second = run(play(past_the_last, ":2"));  // there is no third choice
    Walk back = next;
    const RunResult back_to_first = run(play(back, ":1"));
    Walk before_the_first = w;
    const RunResult still_first = run(play(before_the_first, ":1"));
    Walk elsewhere = w;
    const RunResult unchanged = run(play(elsewhere, ":5,0,3"));  // other hotspots do nothing in the loop
    for (const RunResult* r : {&first, &second, &still_second, &back_to_first, &still_first, &unchanged}) {
        ASSERT_EQ(r->exit_status, 0) << r->err;
        EXPECT_EQ(actors(*r), chapter0_actors({1, 1, 0, 0, 0, 0}, {2, 2, 0, 0, 0, 0}));
    }
    EXPECT_NE(text_area(first), text_area(second));
    EXPECT_EQ(text_area(second), text_area(still_second));
    EXPECT_EQ(text_area(first), text_area(back_to_first));
    EXPECT_EQ(text_area(first), text_area(still_first));
    EXPECT_EQ(text_area(first), text_area(unchanged));

    // Confirming the second choice sends actors 1-4 to page 3 and shows actor 1's new page at once:
    // scene 2, picture 9 at (50, 50), drawn from cell column 6.
    const RunResult confirmed = run(play(next, ":6"));
    EXPECT_EQ(actors(confirmed), chapter0_actors({1, 1, 0, 0, 0, 0}, {3, 3, 3, 3, 0, 0}));
    EXPECT_EQ(flags(confirmed), Numbers{1});  // the first choice's flag 11 is not set
    EXPECT_EQ(field(confirmed, "current_scene"), 2);
    EXPECT_EQ(field(confirmed, "last_picture"), 9);
    EXPECT_EQ(source_pixel(confirmed, 48 + 2, 50 + 2), fixture_picture_colour(9));

    // Confirming the first: actor 1 to page 4 and flag 11.
    Walk other = w;
    const RunResult first_confirmed = run(play(other, ":6"));
    EXPECT_EQ(actors(first_confirmed), chapter0_actors({1, 1, 0, 0, 0, 0}, {4, 2, 0, 0, 0, 0}));
    EXPECT_EQ(flags(first_confirmed), (Numbers{1, 11}));
}

std::vector<std::uint8_t> slot_file(long chapter, long current_actor, const std::vector<long>& set_flags,
                                    const std::vector<Actor>& table) {
    std::vector<std::uint8_t> slot(340, 0);
    for (const long f : set_flags) slot[std::size_t(f)] = 1;
    slot[256] = 1;  // actor_chosen
    slot[257] = std::uint8_t(chapter & 0xFF);
    slot[258] = std::uint8_t(chapter >> 8);
    slot[259] = std::uint8_t(current_actor);
    for (std::size_t i = 0; i < table.size(); ++i) {
        slot[260 + 4 * i] = std::uint8_t(table[i].first_scene);
        slot[261 + 4 * i] = std::uint8_t(table[i].started);
        slot[262 + 4 * i] = std::uint8_t(table[i].page);
    }
    return slot;
}

TEST_F(HeadlessRun, SavesAndLoadsInTheSameChapter) {
    // Saved with actor 1 at page 2 and actor 2 at page 1; actor 2's page then sets flag 1 and moves on.
    Walk w = started();
    play(w, "7 5");
    w.keys("s x 3 z  # save: the x is ignored, 3 names the slot, z answers the done line");
    play(w, "4 5");
    const RunResult before_load = run(w);
    EXPECT_EQ(flags(before_load), Numbers{1});
    const std::vector<std::uint8_t> slot = data.read("qavo3");
    EXPECT_EQ(slot, slot_file(0, 1, {}, chapter0_actors({1, 1, 0, 0, 0, 0}, {2, 1, 0, 0, 0, 0})));

    w.keys("c 3 z  # load slot 3");
    const RunResult loaded = run(w);
    ASSERT_EQ(loaded.exit_status, 0) << loaded.err;
    EXPECT_EQ(actors(loaded), chapter0_actors({1, 1, 0, 0, 0, 0}, {2, 1, 0, 0, 0, 0}));
    EXPECT_EQ(flags(loaded), Numbers{});
    EXPECT_EQ(field(loaded, "current_actor"), 1);
    EXPECT_EQ(field(loaded, "current_page"), 2);
    EXPECT_EQ(field(loaded, "current_scene"), 1);
    EXPECT_EQ(field(loaded, "actor_chosen"), 1);
    EXPECT_EQ(field(loaded, "loaded_chapter_changed"), 0);
    EXPECT_EQ(files(loaded), chapter0_opening + Names({"qavo3", "qavo3"}));

    // The loaded state plays on: actor 1's page 2 waits for flag 1 again (alternative 1, no choices).
    play(w, "5");
    EXPECT_EQ(actors(run(w)), chapter0_actors({1, 1, 0, 0, 0, 0}, {2, 1, 0, 0, 0, 0}));

    // Esc at the slot prompt and a slot never saved (the disk-error prompt takes one key) load nothing.
    Walk nothing = started();
    play(nothing, "7 5");
    nothing.keys("c Esc z c 8 z z");
    const RunResult unchanged = run(nothing);
    EXPECT_EQ(actors(unchanged), chapter0_actors({1, 1, 0, 0, 0, 0}, {2, 1, 0, 0, 0, 0}));
    EXPECT_EQ(files(unchanged), chapter0_opening);
    EXPECT_EQ(end(unchanged), "keys-exhausted");
}

TEST_F(HeadlessRun, LoadsASaveOfAnotherChapter) {
    // A game saved in chapter 2 with actor 1 at page 2 and flags 5 and 9, loaded at the start.
    std::vector<Actor> saved(20, Actor{0, 0, 0});
    saved[0] = {0, 1, 2};
    saved[1] = {2, 0, 0};
    data.write("qavo7", slot_file(2, 1, {5, 9}, saved));
    Walk w = started();
    w.keys("c 7 z");
    RunResult r = run(w);
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(field(r, "chapter"), 2);
    EXPECT_EQ(actors(r), saved);  // the story file's actor block is not used
    EXPECT_EQ(flags(r), (Numbers{5, 9}));
    EXPECT_EQ(field(r, "actor_chosen"), 1);  // as loaded, until the command wait ends
    EXPECT_EQ(field(r, "loaded_chapter_changed"), 1);
    EXPECT_EQ(field(r, "current_page"), 2);
    EXPECT_EQ(field(r, "current_scene"), 1);
    EXPECT_EQ(files(r), chapter0_opening + Names{"qavo7"} + opening_of(2));

    // The Enter that ends the command wait enters the chapter (flags kept, no actor chosen) and is not
    // acted on; continue then does nothing until an actor hotspot is used.
    play(w, "5 5");
    r = run(w);
    EXPECT_EQ(actors(r), saved);
    EXPECT_EQ(flags(r), (Numbers{5, 9}));
    EXPECT_EQ(field(r, "actor_chosen"), 0);
    EXPECT_EQ(field(r, "loaded_chapter_changed"), 0);
    // Hotspot 7 starts only actor 2, a companion, so the current page stays actor 1's; continue then
    // plays its page 2, and the first choice ends chapter 2.
    play(w, "7");
    r = run(w);
    EXPECT_EQ(field(r, "current_actor"), 1);
    EXPECT_EQ(field(r, "current_page"), 2);
    play(w, "5:6");
    r = run(w);
    EXPECT_EQ(field(r, "chapter"), 3);
    EXPECT_EQ(files(r), chapter0_opening + Names{"qavo7"} + opening_of(2) + opening_of(3));

    // A save of chapter 0 loaded in chapter 1 brings back the built-in tables: hotspot 8 starts actors
    // 3 and 4 again (in chapter 1 it starts actor 2 alone).
    Walk round_trip = started();
    play(round_trip, "7");
    round_trip.keys("s 4 z");
    play(round_trip, actors_1_and_2);  // its first hotspot 7 finds both actors started: nothing changes
    play(round_trip, actors_3_and_4);
    play(round_trip, to_actor_1_last_choice);
    play(round_trip, to_actor_2_last_page);
    play(round_trip, "5");
    EXPECT_EQ(field(run(round_trip), "chapter"), 1);
    round_trip.keys("c 4 z");
    r = run(round_trip);
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(field(r, "chapter"), 0);
    EXPECT_EQ(actors(r), chapter0_actors({1, 1, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(field(r, "music", "enabled"), 1);  // chapter 0's opening always plays its tune
    const Names opened = files(r);
    ASSERT_GE(opened.size(), 6u);
    EXPECT_EQ(Names(opened.end() - 6, opened.end()), Names{"qavo4"} + opening_of(0));
    play(round_trip, "8");  // ends the command wait that loaded, and is not acted on
    EXPECT_EQ(actors(run(round_trip)), chapter0_actors({1, 1, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}));
    play(round_trip, "8");
    r = run(round_trip);
    EXPECT_EQ(actors(r), chapter0_actors({1, 1, 1, 1, 0, 0}, {1, 1, 1, 1, 0, 0}));
    EXPECT_EQ(field(r, "current_actor"), 3);
}

TEST_F(HeadlessRun, QuitPromptCancelledAndConfirmed) {
    Walk w = started();
    play(w, "7");  // actor 1's portrait: draw_picture_by_number remembers picture 1
    const RunResult before = run(w);
    EXPECT_EQ(field(before, "last_picture"), 1);

    struct Answer {
        const char* keys;
        bool quits;
    };
    for (const Answer a : {Answer{"Esc n", false}, Answer{"Esc Enter", false}, Answer{"Esc Up", false},
                           Answer{"Esc y", true}, Answer{"Esc Y wait:4 Esc", true}}) {
        SCOPED_TRACE(a.keys);
        Walk answered = w;
        const RunResult r = run(answered.keys(a.keys));
        EXPECT_EQ(r.exit_status, 0) << r.err;
        if (a.quits) {
            EXPECT_EQ(end(r), "quit");
            EXPECT_EQ(field(r, "music", "enabled"), 0);
            EXPECT_EQ(field(r, "pointer", "visible"), 0);
            EXPECT_EQ(field(r, "ticks"), 0);  // what follows a confirmed quit is never read
            // Text mode leaves the planes as they were: the prompt in yellow on text row 0, its "C" in
            // column 13.
            EXPECT_EQ(cell_colours(r, 0, 13), (std::set<int>{0, 14}));
        } else {
            // The picture area is copied back: the screen is as before the prompt, and the next picture
            // is drawn whatever its number. After Esc Up the scan code is read with Esc before it, so
            // the pointer does not move.
            EXPECT_EQ(end(r), "keys-exhausted");
            EXPECT_EQ(r.screen, before.screen);
            EXPECT_EQ(field(r, "last_picture"), 255);
            EXPECT_EQ(field(r, "pointer", "row"), field(before, "pointer", "row"));
        }
    }
}

TEST_F(HeadlessRun, MissingDataFileShowsTheDiskErrorPrompt) {
    // image0.bin is missing: the opening of chapter 0 stops at the prompt, named on standard error.
    std::filesystem::remove(data.path() / "image0.bin");
    for (const char* keys : {"Space", "Space x", "Space x y", "Space F1"}) {
        SCOPED_TRACE(keys);
        const RunResult r = run(std::string(keys));
        ASSERT_EQ(r.exit_status, 0) << r.err;
        EXPECT_EQ(end(r), "keys-exhausted");
        EXPECT_EQ(files(r), (Names{"Palette.dat", "garde0.bin", "prese0.bin", "texte5.bin", "texte0.bin"}));
        EXPECT_NE(r.err.find("\"image0.bin\""), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(data.path().string()), std::string::npos) << r.err;
        // " - DISK ERROR - " at row 19 from column 12, " - PRESS ANY KEY - " at row 21 from column 10:
        // their "D" and "P".
        EXPECT_TRUE(r.cell_has_ink(19, 15));
        EXPECT_TRUE(r.cell_has_ink(21, 13));
        EXPECT_FALSE(r.cell_has_ink(19, 11));
    }

    // Palette.dat comes before the graphics mode: its prompt goes into planes that held nothing.
    std::filesystem::remove(data.path() / "Palette.dat");
    const RunResult r = run(std::string(""));
    EXPECT_EQ(files(r), Names{});
    EXPECT_NE(r.err.find("\"Palette.dat\""), std::string::npos) << r.err;
    EXPECT_TRUE(r.cell_has_ink(19, 15));
    EXPECT_EQ(r.area_colour(0, 0, 640, 144), 0);
}

TEST_F(HeadlessRun, FatalAllocationErrorWithTooLittleMemory) {
    // What is obtained, in order: 65,536 + 32,768 bytes of screen buffers, 26,000 and 8,192 of heap
    // buffers at start, and the 4,608-byte score buffer after the title.
    struct Case {
        const char* memory_kb;
        const char* keys;
        bool fatal;
        Names opened;
    };
    const Case cases[] = {
        {"0", "", true, {}},
        {"63", "", true, {}},                                   // no SceneBuffer
        {"95", "", true, {}},                                   // no DecodeBuffer
        {"96", "", true, {}},                                   // both screen buffers exactly, no PictureBank
        {"129", "", true, {}},                                  // no MessageBank
        {"130", "Space", true, {"Palette.dat", "garde0.bin"}},  // no score buffer
        {"134", "Space", false, chapter0_opening},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.memory_kb);
        const RunResult r = run(std::string(c.keys), {"--memory-kb", c.memory_kb});
        EXPECT_EQ(r.exit_status, c.fatal ? 1 : 0) << r.err;
        EXPECT_EQ(end(r), c.fatal ? "fatal" : "keys-exhausted");
        EXPECT_EQ(r.out,
                  c.fatal ? std::string("<0008>\r\nerreur d'allocation memoire\r\n\a") : std::string());
        EXPECT_EQ(files(r), c.opened);
    }
}

TEST_F(HeadlessRun, MusicPlaysOverWaitsAndStopsWithF1) {
    // Chapter 0's tune: each note two ticks, 1976, 1760, a rest, 1568, then again from the start.
    TempDir out;
    const RunResult r =
        run(std::string("wait:3 Space wait:16 F1 wait:3 F2 wait:9"), {"--audio-wav", out.file("a.wav")});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    // 31 ticks of 65,536 timer cycles at 48,000 samples a second, 2 bytes each, after the 44-byte header.
    EXPECT_EQ(std::filesystem::file_size(out.file("a.wav")), 44u + 2u * (31ull * 65536u * 48000u / 1193182u));
    std::string expected;
    const char* loop[] = {"1976", "1976", "1760", "1760", "-", "-", "1568", "1568"};
    int tick = 0;
    auto line = [&](const char* what) { expected += std::to_string(++tick) + " " + what + "\n"; };
    for (int i = 0; i < 3; ++i) line("-");           // the title: no tick handler yet
    for (int i = 0; i < 16; ++i) line(loop[i % 8]);  // chapter 0 opens with the music on
    for (int i = 0; i < 3; ++i) line("-");           // F1: off
    for (int i = 0; i < 9; ++i) line(loop[i % 8]);   // F2: on again, from the first byte
    EXPECT_EQ(r.speaker_log, expected);
    EXPECT_EQ(field(r, "ticks"), 31);
    EXPECT_EQ(field(r, "music", "enabled"), 1);
    EXPECT_EQ(field(r, "music", "octave_offset"), 24);
}

TEST_F(HeadlessRun, FullGameReachesTheEnding) {
    Walk w = chapter0_complete();
    for (const int chapter : {1, 2, 3, 4, 6, 7, 8}) {
        w.keys("# chapter " + std::to_string(chapter));
        play_fixture_chapter(w);
    }
    // Chapter 9: the next Enter, wherever the pointer is, shows image set 50 and the ending, which only
    // Esc ends; what follows it is never read.
    w.keys("Enter x Space Esc wait:7 y");
    const RunResult r = run(w);
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(end(r), "ending");
    EXPECT_EQ(field(r, "chapter"), 1);
    EXPECT_EQ(field(r, "ticks"), 0);
    EXPECT_EQ(field(r, "pointer", "visible"), 0);
    Names expected = chapter0_opening;
    for (const int chapter : {1, 2, 3, 4, 6, 7, 8, 9}) expected = expected + opening_of(chapter);
    EXPECT_EQ(files(r), expected + Names{"final1.bin"});
    // The final picture at (8, 8) over chapter 9's frame; image set 50 is gone with the frame's copy.
    EXPECT_EQ(source_pixel(r, 8 + 2, 8 + 2), fixture_final_colour);
    EXPECT_EQ(source_pixel(r, 8, 8 + 2), fixture_border_colour);
    EXPECT_EQ(source_pixel(r, 200, 30), fixture_sky_colour(9));
}

TEST_F(HeadlessRun, FramesOneForEveryWaitForAKey) {
    TempDir out;
    const std::string frames = out.file("frames");
    const RunResult r = run(std::string("Space Right"), {"--frames", frames});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    // The title, the command wait, the second byte of Right, and the wait that found no key.
    for (const char* name : {"0001.png", "0002.png", "0003.png", "0004.png"})
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(frames) / name)) << name;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(frames) / "0005.png"));
}

TEST(Program, CommandLineErrorsComeBeforeTheGame) {
    TempDir dir;
    std::ofstream(dir.file("bad.keys")) << "Space\n  Right Rigth\n";
    const RunResult bad_keys = run_program({"--headless", "--data", dir.path().string(), "--keys",
                                            dir.file("bad.keys"), "--state-json", dir.file("state.json")});
    EXPECT_EQ(bad_keys.exit_status, 2);
    EXPECT_NE(bad_keys.err.find("bad.keys:2:9:"), std::string::npos) << bad_keys.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("state.json")));
    // A directory opens as a file and then fails to read.
    const RunResult unreadable_keys =
        run_program({"--headless", "--data", dir.path().string(), "--keys", dir.path().string()});
    EXPECT_EQ(unreadable_keys.exit_status, 2);
    EXPECT_NE(unreadable_keys.err.find("cannot read the key script"), std::string::npos)
        << unreadable_keys.err;

    const RunResult unknown = run_program({"--sound"});
    EXPECT_EQ(unknown.exit_status, 2);
    EXPECT_NE(unknown.err.find("--sound"), std::string::npos);
    EXPECT_NE(unknown.err.find("--help"), std::string::npos);

    const RunResult help = run_program({"--help"});
    EXPECT_EQ(help.exit_status, 0);
    EXPECT_NE(help.out.find("--speaker-log FILE"), std::string::npos);
    const RunResult version = run_program({"--version"});
    EXPECT_EQ(version.exit_status, 0);
    EXPECT_EQ(version.out.rfind("morvantis ", 0), 0u);

    const RunResult no_directory = run_program({"--headless", "--data", dir.file("missing")});
    EXPECT_EQ(no_directory.exit_status, 2);
}

TEST(Program, WithoutADisplayItSuggestsHeadless) {
    TempDir dir;
    // The timeout turns a window that opens after all into a failure instead of a run that never ends.
    const RunResult r = run_program({"--data", dir.path().string()}, "",
                                    "timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace morvantis::testing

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

namespace morvantis::testing {
namespace {

TEST_F(HeadlessRun, StartAtAChapterIsItsOpeningAsAfterThePreviousChapter) {
    const RunResult started = run(std::string(""), {"--start", "1"});
    ASSERT_EQ(started.exit_status, 0) << started.err;
    const RunResult played = run(chapter0_complete());
    ASSERT_EQ(field(played, "chapter"), 1);
    // The played run still has the previous chapter's last actor and its end marker as current; a
    // started run has none, as at the game's start, until an actor hotspot sets both.
    for (const char* key : {"chapter", "actor_chosen", "flags", "actors", "loaded_chapter_changed",
                            "text_cursor", "text_colour", "dither_choice"})
        EXPECT_EQ(started.state().at(key), played.state().at(key)) << key;
    EXPECT_EQ(field(started, "current_actor"), 0);
    EXPECT_EQ(field(started, "current_page"), 0);
    EXPECT_EQ(field(started, "music", "enabled"), 1);
    EXPECT_EQ(files(started), Names{"Palette.dat"} + opening_of(1));
    // The chapter's own screen: its frame, and the picture area that the played run's pointer shows too.
    EXPECT_EQ(text_area(started), text_area(played));
}

TEST_F(HeadlessRun, StartAtAnActorsPageIsAsLoadingThatGameWithThePageShown) {
    // The started run saves itself in slot 3; a run that opens the chapter and loads slot 3 ends in
    // the same story state. The started one shows the page at once (the load shows the portrait only,
    // the page waiting for the continue hotspot).
    const RunResult started = run(std::string("s 3 x"), {"--start", "1:2:1", "--flags", "3,200"});
    ASSERT_EQ(started.exit_status, 0) << started.err;
    EXPECT_EQ(field(started, "actor_chosen"), 1);
    EXPECT_EQ(field(started, "current_actor"), 2);
    EXPECT_EQ(flags(started), (Numbers{3, 200}));
    const std::vector<Actor> a = actors(started);
    EXPECT_EQ(a[1].started, 1);
    EXPECT_EQ(a[1].page, 1);
    EXPECT_EQ(field(started, "current_page"), 1);
    EXPECT_EQ(field(started, "current_scene"), a[1].first_scene);

    const RunResult loaded = run(std::string("c 3 x"), {"--start", "1"});
    ASSERT_EQ(loaded.exit_status, 0) << loaded.err;
    for (const char* name : {"chapter", "actor_chosen", "current_actor", "current_scene", "current_page"})
        EXPECT_EQ(field(loaded, name), field(started, name)) << name;
    EXPECT_EQ(flags(loaded), flags(started));
    EXPECT_EQ(actors(loaded), a);
    // The load draws actor 2's portrait last; the start draws the page's own picture after it.
    EXPECT_EQ(field(loaded, "last_picture"), 2);
    EXPECT_NE(field(started, "last_picture"), 2);
    EXPECT_NE(loaded.screen, started.screen);
}

}  // namespace
}  // namespace morvantis::testing

namespace morvantis::testing {
namespace {

TEST_F(HeadlessRun, CoverageListsWhatTheRunShowedBesideWhatTheChapterHolds) {
    TempDir out;
    // Actors 1 and 2, then actor 1's page 1 (scene 0) and page 2 (scene 1), whose flag 1 is missing.
    const RunResult r = run(std::string("Space pick:7 pick:5 pick:5"), {"--coverage", out.file("c.json")});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    const std::string coverage = read_text_file(out.file("c.json"));
    const Json chapters = parse_state(coverage).at("chapters");
    ASSERT_EQ(chapters.size(), 1u) << coverage;
    const Json& c = chapters.at(0);
    EXPECT_EQ(integer(c.at("chapter")), 0);
    const auto shown = [&c](const char* list) { return c.at(list).at("shown_list").dump(); };
    EXPECT_EQ(shown("scenes"), "[0,1]");
    EXPECT_EQ(shown("alternatives"), "[[0,0],[1,1]]");
    EXPECT_EQ(shown("choices"), "[]");
    EXPECT_EQ(shown("messages"), "[5]");  // both pages print message 5; the chapter title is no chapter's
    EXPECT_EQ(shown("pictures"), "[1]");  // actor 1's portrait; the pages have no picture
    // The built-in tables of chapter 0 and the fixture's files: 43 scenes, 11 choices, 52 messages.
    EXPECT_EQ(integer(c.at("scenes").at("held")), 43);
    EXPECT_EQ(integer(c.at("scenes").at("shown")), 2);
    EXPECT_EQ(integer(c.at("choices").at("held")), 11);
    EXPECT_EQ(integer(c.at("messages").at("held")), 52);
    EXPECT_GE(integer(c.at("pictures").at("held")), 24);

    // Written however the run ends: here a quit before anything of a chapter showed.
    const RunResult quit = run(std::string("Space Esc y"), {"--coverage", out.file("q.json")});
    EXPECT_EQ(quit.exit_status, 0) << quit.err;
    EXPECT_EQ(read_text_file(out.file("q.json")), "{\n  \"chapters\": [\n  ]\n}\n");
}

TEST_F(HeadlessRun, FramesOnPagesSkipThePointersSteps) {
    TempDir out;
    const std::string keys = "Space Right*3 Down pick:7 Right Esc";
    const RunResult all = run(keys, {"--frames", out.file("all")});
    const RunResult pages = run(keys, {"--frames", out.file("pages"), "--frames-on", "pages"});
    ASSERT_EQ(pages.exit_status, 0) << pages.err;
    const auto count = [](const std::string& dir) {
        return std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator{});
    };
    EXPECT_GT(count(out.file("all")), 40);
    // The title, the chapter's opening, the portrait of the actor picked, the quit prompt.
    EXPECT_EQ(count(out.file("pages")), 4);
    EXPECT_EQ(read_text_file(out.file("pages/0004.png")), read_text_file(out.file("all/" + [&] {
                  char name[16];
                  std::snprintf(name, sizeof name, "%04ld.png", long(count(out.file("all"))));
                  return std::string(name);
              }())));
}

}  // namespace
}  // namespace morvantis::testing

#include "kit/page_preview.h"

namespace morvantis::testing {
namespace {

TEST_F(HeadlessRun, APreviewIsTheScreenOfTheRunThatReachesThePage) {
    struct Case {
        const char* keys;
        kit::PageChoice page;
    };
    const Case cases[] = {
        {"Space pick:7 pick:5", {.chapter = 0, .scene = 0}},
        // Page 2 of actor 1 without flag 1: its second alternative.
        {"Space pick:7 pick:5 pick:5", {.chapter = 0, .scene = 1, .alternative = 1}},
        // Actor 2's first page.
        {"Space pick:7 pick:4 pick:5", {.chapter = 0, .scene = 14, .actor = 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        const RunResult played = run(std::string(c.keys));
        ASSERT_EQ(played.screen.size(), 128'000u) << played.err;
        const auto preview = kit::preview_page(data.path().string(), c.page);
        ASSERT_TRUE(preview.ok()) << preview.problem().describe();
        // Everything but the pointer, which the preview leaves out.
        const long row = field(played, "pointer", "row"), column = field(played, "pointer", "column");
        std::size_t differing = 0, under_pointer = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 640; ++x) {
                const std::size_t i = std::size_t(y) * 640 + std::size_t(x);
                if (preview.value()[i] == played.screen[i]) continue;
                (x / 16 == column && y / 8 == row ? under_pointer : differing)++;
            }
        EXPECT_EQ(differing, 0u);
        EXPECT_GT(under_pointer, 0u);
    }
    EXPECT_FALSE(kit::preview_page(data.path().string(), {.chapter = 0, .scene = 0, .choice = 2}).ok());
    EXPECT_FALSE(kit::preview_page(data.path().string(), {.chapter = 5, .scene = 0}).ok());
}

}  // namespace
}  // namespace morvantis::testing
