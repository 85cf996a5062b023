#pragma once
// Which of the places a window reports the mouse at are moves of the player's. A window reports the
// mouse at a point of itself, and a window moved, resized or made fullscreen under a resting mouse
// reports it again with no move of the player's: the mouse entering the window where it now lies, or
// put back by the windowing library at the point of the window it was at before the change. So a
// place counts as a move only against the place seen before it in the same layout of the window: the
// first place seen after a change of layout is only where the mouse rests.
//
// The desktop's own position of the mouse would not do: the windowing library's copy of it lags
// behind the events, and putting the mouse back after a fullscreen switch moves it on the desktop.
//
// Knows no windowing system: the front end names what happened to its window (WindowChange) and
// where it saw the mouse, in the window's own points.
#include <cstdint>
#include <optional>
#include <utility>

namespace morvantis::host {

enum class WindowChange : std::uint8_t {
    moved,
    resized,
    fullscreen_switched,  // either way, asked for by the player's key
    mouse_entered,
    mouse_left,
    focus_gained,
    focus_lost,
    exposed,
};

class MouseMoves final {
  public:
    void window(WindowChange change);
    // The mouse was seen at window point (x, y): whether the player moved it there.
    bool seen_at(int x, int y);

  private:
    std::optional<std::pair<int, int>> resting_at_;  // where it was seen last in this layout
};

}  // namespace morvantis::host
