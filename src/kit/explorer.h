#pragma once
// The explorer: every story state a player can reach in a chapter, found by picking every hotspot a
// player can pick, through the engine's own hotspot and choice-loop steps. A state is all the story
// logic reads: the flags, the actor table, actor_chosen, current_actor, the current page and scene, and
// inside a page's choice loop the choice shown. Loads and saves are left out: a load only enters a
// state reachable otherwise, or one the author saved.
//
// From the states it tells what the player can never see or do, and writes key scripts that play the
// comic: the shortest way through (in picks) and a tour that shows every page that can be shown.
#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kit/story_source.h"

namespace morvantis::kit {

struct ExploreChapter {
    int chapter = 0;
    ChapterStory story;
    StoryNames names;
    StoryNames recorded_names;                 // the data directory's record, for the picks of a soft lock
    std::map<int, std::string> message_words;  // texteN.bin's messages' first words, for the choices
    std::string source_file;                   // empty: the findings name records only
    std::map<std::string, int> lines;          // "scene 5" -> its line in the source
    std::set<int> intended_dead_ends;          // scenes whose dead ends the source marks as meant
    std::set<int> messages_in_file;            // texteN.bin's messages that hold any text
    int pictures_in_bank = 0;                  // imageN.bin's pictures, 0 when unknown
    bool builtin = false;                      // chapter 0's built-in tables: what they cause is a note
    // "scene 5 otherwise" -> the line and column of its clause in the source
    std::map<std::string, std::pair<int, int>> places;

    // The findings told at `file`'s lines, by the names `source` gives.
    void take_source(const StorySource& source, std::string file);
};

struct ExploreFinding {
    bool note = false;
    std::string where;  // "chapter 1 scene 5 (story.txt:40)"
    std::string text;
    std::string record;                   // "scene 5", "actor 3"; empty for the chapter as a whole
    int line = 0;                         // the source file's line that `where` names, 0 for none
    std::vector<std::uint16_t> picks;     // a soft lock's shortest way there from the chapter's entry
    std::vector<std::string> pick_words;  // each of them as the text tells it: "pick door (keeper, pick:7)"
};

struct ChapterExploration {
    int chapter = 0;
    std::vector<ExploreFinding> findings;
    std::size_t states = 0;
    std::size_t transitions = 0;
    bool can_end = false;
    std::vector<std::uint16_t> walkthrough;  // the hotspots of the shortest way to the chapter's end
    std::vector<std::uint16_t> tour;         // hotspots, with 0 for "load the game saved at the entry"
    std::uint8_t current_actor_after = 0;    // what the walkthrough leaves for the next chapter
    std::uint16_t current_page_after = 0;
    std::uint16_t current_scene_after = 0;
    bool memory_bound_reached = false;  // stopped at ExploreLimits::max_bytes: the rest is incomplete
    std::size_t table_bytes = 0;        // the tables' size at the end of the search
};

// How far one chapter's exploration may go. The memory bound counts the explorer's own tables (the
// states, the search's index, the graph's edges), which is nearly all the memory it takes.
struct ExploreLimits {
    std::size_t max_states = 5'000'000;
    std::size_t max_bytes = std::size_t(1024) << 20;
    std::size_t jobs = 1;  // the threads that search; the states and the findings are the same for any
};

// What a running exploration has reached, for a progress line read from another thread.
struct ExploreProgress {
    std::atomic<std::size_t> states{0};
    std::atomic<std::size_t> bytes{0};
};

// The fewest bytes of table a state costs, edges aside: `states` states cannot fit in fewer than
// `states * explore_bytes_per_state_at_least` bytes.
extern const std::size_t explore_bytes_per_state_at_least;

struct EntryState {
    std::uint8_t current_actor = 0;
    std::uint16_t current_page = 0;
    std::uint16_t current_scene = 0;
};

// Explores one chapter from its entry (flags cleared, actor_chosen 0, the story file's actors, the rest
// as the chapter before left it). Stops at `limits.max_states` states with a problem that says so; at
// `limits.max_bytes` it stops with memory_bound_reached and the states reached, and finds nothing.
ChapterExploration explore_chapter(const ExploreChapter& chapter, const EntryState& entry,
                                   const ExploreLimits& limits, bool want_tour,
                                   ExploreProgress* progress = nullptr);

// The cell the pointer stands on for each hotspot, found with the engine's own hit test: for a hotspot,
// the pointer's cells (column, row) that pick it.
std::vector<std::pair<int, int>> cells_picking(const HotspotTable& hotspots, std::uint16_t h);

// The keys of a save or a load (`command_key`, the command reader's key_save or key_load) of `slot`,
// and the key that leaves the message after it: "s 0 Space".
std::string slot_keys(std::uint8_t command_key, int slot);

// A key script that picks `hotspots` in order from pointer cell (column, row), each walked to as a key
// script's hotspot token walks (the nearest cell that picks it, by the mouse's steps); 0 is a load of
// slot 0. Returns the lines; updates the cell.
std::string pick_keys(const HotspotTable& hotspots, const std::vector<std::uint16_t>& picks, int& column,
                      int& row);

}  // namespace morvantis::kit
