#pragma once
// What the kit can tell about a chapter's story tables before anyone plays them: the limits the
// engine relies on, flags nobody sets, scenes no thread reaches, threads that never lead to the end.
//
// Threads are followed without regard to the flags: a page is reachable when some page move of some
// reachable scene's choices (pass or fail) gives it, starting from the actors the actor hotspots
// (7-12) start at page 1 and from the pages the actor table holds.
#include <array>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kit/story_source.h"

namespace morvantis::kit {

struct StoryFinding {
    std::string record;  // "scene 7 choice 0 pass", "image-set 51", "actor 3"
    std::string text;
    bool note = false;  // worth knowing, but no fault: a thread that only prepares other threads' pages
};

// The limits alone: actor numbers 1-20 in hotspots and page moves, first_scene + page - 1 at most 71
// for every page the tables can give an actor, image-set counts at most 5, picture numbers at most 54.
std::vector<StoryFinding> story_limit_breaks(const ChapterStory& story, const StoryNames& names);

// The panel's hotspots the story needs (continue when an actor can be started; previous, next and
// confirm when a scene offers choices), inverted rectangles, rectangles off the 320 x 200 screen, and
// hotspots no pointer cell can pick.
std::vector<StoryFinding> hotspot_problems(const ChapterStory& story);

// Everything: the limits, the hotspots, flags required but never set, scenes no thread reaches, threads from
// whose first page nothing leads to the end marker.
std::vector<StoryFinding> check_story(const ChapterStory& story, const StoryNames& names);

// A page of a thread: actor number 1-20 and a page other than 0 and the end marker.
using ThreadPage = std::pair<int, int>;

// The scene index a page shows, or -1 when it lies outside the scene table.
int scene_of(const ChapterStory& story, ThreadPage page);

// The pages a choice of a scene can lead to, with where they come from.
struct PageMove {
    int choice = 0;     // 0-2
    bool fail = false;  // from the fail pages
    int actor = 0;      // 1-255 (limits are checked elsewhere)
    int page = 0;       // 0 stops the thread, 99 ends the chapter
};
std::vector<PageMove> scene_moves(const SceneRecord& scene);

// The actor hotspots' first pages and the actor table's own pages.
std::vector<ThreadPage> thread_starts(const ChapterStory& story);

struct Reach {
    std::set<ThreadPage> pages;
    bool end = false;  // some reachable page move gives the end marker
};
Reach reach_from(const ChapterStory& story, const std::vector<ThreadPage>& starts);

bool scene_is_empty(const SceneRecord& scene);

}  // namespace morvantis::kit
