#include "host/mouse_moves.h"

namespace morvantis::host {

void MouseMoves::window(WindowChange change) {
    switch (change) {
        case WindowChange::moved:
        case WindowChange::resized:
        case WindowChange::fullscreen_switched:
        case WindowChange::mouse_entered:
        case WindowChange::mouse_left:
            resting_at_.reset();
            break;
        // The window stays where it is on the desktop, so a place seen after these is compared as
        // any other: a window given the focus still walks on the first move of the mouse.
        case WindowChange::focus_gained:
        case WindowChange::focus_lost:
        case WindowChange::exposed:
            break;
    }
}

bool MouseMoves::seen_at(int x, int y) {
    const std::pair<int, int> at{x, y};
    const bool moved = resting_at_.has_value() && *resting_at_ != at;
    resting_at_ = at;
    return moved;
}

}  // namespace morvantis::host
