#pragma once
// The headless runs of the fixture's data: the walks through chapter 0's built-in story and the fixture's
// own chapters, and readers of what a run's state JSON says.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "support/fixture_data.h"
#include "support/headless_run.h"
#include "support/test_rig.h"

namespace morvantis::testing {

using Numbers = std::vector<long>;
using Names = std::vector<std::string>;

// Pointer cells on the hotspots of chapter 0, which the fixture's story files share. The hot point is
// (8 x column + 3, 8 x row + 5) on the 320 x 200 grid.
struct Cell {
    int row;
    int column;
};
inline constexpr Cell hotspot_cells[] = {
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
Walk& play(Walk& walk, const std::string& plan);
Walk started();

// Chapter 0's built-in story, played to the end marker of actor 2. Actor 2's last page needs flags from
// every other thread, so the walk goes through all of them; the comments say what each stretch is for.
// Actors 1 and 2: flag 1 opens actor 1's choice (flag 11), which opens actor 2's page 2; flag 3 from
// actor 2 lets actor 1 play page 6 (flag 4) before actor 2's page 5 moves actor 1 on; actor 1 then waits
// at page 8 for flags 6 and 18.
inline const std::string actors_1_and_2 = "7 5 4 5 5 3 5:6 5 5 4 5 5 3 5 4 5 3 5";
// Actors 3 and 4 trade flags 13 and 14, 15, then 16 and 19 (actor 4's choice browsed to its third
// message and back before the first is confirmed), 17 and 18, and finish with flag 21; both end at 0.
inline const std::string actors_3_and_4 = "8 5 4 5 3 5:6 5 4 5 5 5 5:2,2,2,1,1,6 5 5 5 3 5 5:6 4 5 3 5";
// Actor 1 (flag 20), actor 2 (flag 7, which gives actor 5 its first page), actor 1 (flag 8), actor 5
// (flag 22), actor 2 (flag 9), and actor 1's choice (flag 10), which leaves actor 1 at page 0.
inline const std::string to_actor_1_last_choice = "3 3 5 4 5 3 5 5 5 4 4 5 5 3 5 3 5:6";
// Actor 5 (flag 12), and back to actor 2 on its last page.
inline const std::string to_actor_2_last_page = "4 4 5 3";

Walk chapter0_to_last_page();
Walk chapter0_complete();
// A chapter of the fixture's own story: start actors 1 and 2, play page 1, confirm the first choice of
// page 2, which gives actor 1 the end marker.
Walk& play_fixture_chapter(Walk& w);

inline const Names chapter0_opening = {"Palette.dat", "garde0.bin", "prese0.bin", "texte5.bin",
                                       "texte0.bin",  "image0.bin", "music0.bin"};
// The files a chapter's opening reads, in order.
Names opening_of(int chapter);
Names operator+(Names a, const Names& b);

struct Actor {
    long first_scene, started, page;
    bool operator==(const Actor&) const = default;
};
std::vector<Actor> actors(const RunResult& r);
std::ostream& operator<<(std::ostream& os, const Actor& a);
// Actors 1-6 of chapter 0 with their pages and started bytes; the rest are all zero.
std::vector<Actor> chapter0_actors(std::vector<long> started, std::vector<long> pages);

Numbers flags(const RunResult& r);
Names files(const RunResult& r);
std::string end(const RunResult& r);
long field(const RunResult& r, const char* key);
long field(const RunResult& r, const char* object, const char* key);
Numbers range(long first, long last);

// The screen colour of a source pixel (two screen pixels across) on an even screen row.
int source_pixel(const RunResult& r, int x, int y);
// The colours of the text area, text rows 18-23 and columns 10-38, where no pointer cell of these
// walks lies.
std::vector<std::uint8_t> text_area(const RunResult& r);
std::set<int> cell_colours(const RunResult& r, int row, int column);

// Each test with the fixture's data in a directory of its own.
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

}  // namespace morvantis::testing
