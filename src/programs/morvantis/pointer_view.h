#pragma once
// The window's read-only view of the game's pointer and hotspots, and a key script's guide to them.
#include <cstdint>
#include <optional>
#include <vector>

#include "host/script_cursor.h"
#include "host/window.h"

namespace morvantis {

struct Game;

// The view reads `game` whenever the window asks, so it must outlive the window's use of it.
host::PointerView pointer_view(const Game& game);

// The game's side of a key script's hotspot tokens: the nearest cell that picks the hotspot now, walked
// to as the mouse walks. The host layer below cannot see the game, so the program hands its cursor this.
class GamePointerGuide final : public host::PointerGuide {
  public:
    void follow(const Game& game) { game_ = &game; }
    std::optional<std::vector<std::uint8_t>> walk_to_hotspot(int hotspot) const override;

  private:
    const Game* game_ = nullptr;
};

}  // namespace morvantis
