#pragma once
// The current page played as the continue hotspot plays it, without the hotspot's conditions around it:
// opened, its choice loop (if any) read from the player's commands, the confirmed choice applied. False
// when the page has no choice loop.
#include "game/driver/hotspots.h"
#include "game/story/scene_progression.h"

namespace morvantis::testing {

inline bool play_current_scene(Game& g) {
    if (!open_current_scene(g).choices) return false;
    apply_choice(g, read_choice(g));
    return true;
}

}  // namespace morvantis::testing
