#pragma once
// The main procedure and its chapter cycle.
namespace morvantis {

struct Game;

[[noreturn]] void run_game(Game& g);
void clear_story_flags(Game& g);
bool check_chapter_complete(Game& g);

}  // namespace morvantis
