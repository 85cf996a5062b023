// Which places a window reports the mouse at walk the pointer, on the sequences of events an X
// server and SDL give for a resting mouse under a window that moves, resizes and switches to
// fullscreen, and for a mouse the player moves.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "host/mouse_moves.h"

namespace morvantis::host {
namespace {

struct Seen {
    int x = 0;
    int y = 0;
    bool moved = false;  // whether this place is a move of the player's
};

using Event = std::variant<WindowChange, Seen>;

struct Sequence {
    std::string name;
    std::vector<Event> events;
};

TEST(MouseMoves, OnlyThePlayersMovesWalkWhateverTheWindowDoesUnderARestingMouse) {
    using enum WindowChange;
    const std::vector<Sequence> sequences = {
        {"the window opens under the mouse, which then moves",
         {mouse_entered, Seen{480, 360, false}, Seen{480, 360, false}, Seen{481, 360, true},
          Seen{200, 100, true}}},
        {"the window moves under the mouse: the server says where the mouse now is in it",
         {Seen{480, 360, false}, moved, Seen{640, 512, false}, Seen{640, 513, true}}},
        {"the window moves away and back: the mouse enters it at another point",
         {Seen{480, 360, false}, moved, mouse_left, moved, mouse_entered, Seen{540, 412, false},
          Seen{541, 412, true}}},
        {"the window grows under the mouse from outside it",
         {Seen{100, 100, false}, resized, mouse_left, resized, mouse_entered, Seen{640, 512, false},
          Seen{600, 500, true}}},
        {"fullscreen and back: SDL puts the mouse back at its point of the window each time",
         {Seen{480, 360, false}, fullscreen_switched, resized, exposed, Seen{480, 360, false},
          fullscreen_switched, resized, Seen{480, 360, false}, Seen{10, 360, true}}},
        {"a move right after a change of layout is taken as where the mouse rests, the next walks",
         {Seen{480, 360, false}, resized, Seen{300, 300, false}, Seen{301, 300, true}}},
        {"the focus and a redraw leave the window where it is: the first move walks",
         {Seen{480, 360, false}, focus_lost, focus_gained, exposed, Seen{100, 50, true}}},
    };
    for (const Sequence& sequence : sequences) {
        MouseMoves moves;
        int step = 0;
        for (const Event& event : sequence.events) {
            ++step;
            if (const WindowChange* change = std::get_if<WindowChange>(&event)) {
                moves.window(*change);
                continue;
            }
            const Seen& seen = std::get<Seen>(event);
            EXPECT_EQ(moves.seen_at(seen.x, seen.y), seen.moved)
                << sequence.name << ": event " << step << " at " << seen.x << "," << seen.y;
        }
    }
}

}  // namespace
}  // namespace morvantis::host
