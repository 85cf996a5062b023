#pragma once
// The way out after a confirmed quit (and when the player closes the window): the music's tick
// handler is taken off, the display goes back to text mode, the program ends with status 0.
namespace morvantis {

struct Game;

[[noreturn]] void quit_to_dos(Game& g);

}  // namespace morvantis
