#pragma once
// What a hotspot picked between the player's commands does, and whether the chapter is finished. The
// steps are open to a caller that works a page's choice loop itself and wants to know which page each
// step put on the screen.
#include <cstdint>

namespace morvantis {

struct Game;

void act_on_hotspot(Game& g, std::uint16_t h);

// The page a step showed: scene index and alternative, -1 when it showed none.
struct PageShown {
    int scene = -1;
    int alternative = -1;
};

// act_on_hotspot up to a page's choice loop: true when one is open (the current page's choices, with
// choice 0 shown), to be worked with act_in_choice_loop and ended with finish_choice_loop.
bool begin_hotspot(Game& g, std::uint16_t h, PageShown& shown);
// The confirmed choice applied, then the page it led to shown without being played.
PageShown finish_choice_loop(Game& g, int choice);
// An open choice loop worked by the player's commands (loading disabled, as nothing may be loaded while
// a page waits for its choice) until a choice is confirmed: that choice.
int read_choice(Game& g);

// Some actor's thread holds the end marker.
bool chapter_finished(const Game& g);

}  // namespace morvantis
