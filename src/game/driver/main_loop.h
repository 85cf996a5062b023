#pragma once
// The main procedure and its chapter cycle.
#include <cstdint>
#include <vector>

namespace morvantis {

struct Game;

// Where a run starts other than at the title: a chapter's opening, or an actor's page in it as a
// loaded game shows it, with flags already set. Beyond the original program: for trying a page.
struct StartPoint {
    std::uint16_t chapter = 0;        // a played chapter
    std::uint8_t actor = 0;           // 1-20; 0: none, the chapter as it opens
    std::uint8_t page = 1;            // the actor's page, 1-72
    std::vector<std::uint8_t> flags;  // 1-255
};

[[noreturn]] void run_game(Game& g, const StartPoint* start = nullptr);
void clear_story_flags(Game& g);
bool check_chapter_complete(Game& g);

}  // namespace morvantis
