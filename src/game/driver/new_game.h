#pragma once
// A game as the program starts it: chapter 0's tables built in, the built-in dithering tables in place.
#include <memory>

#include "game/record/game.h"

namespace morvantis {

// Games are large (the buffers are inside): make them on the heap.
std::unique_ptr<Game> make_game(machine::Machine& machine);

}  // namespace morvantis
