#pragma once
// The window's read-only view of the game's pointer and hotspots.
#include "host/window.h"

namespace morvantis {

struct Game;

// The view reads `game` whenever the window asks, so it must outlive the window's use of it.
host::PointerView pointer_view(const Game& game);

}  // namespace morvantis
