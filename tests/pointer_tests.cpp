// The pointer's steps: one cell at a time inside rows 1-23 and columns 1-38, the vertical step first.
#include <gtest/gtest.h>

#include <array>

#include "game/screen/pointer.h"
#include "game/screen/screen.h"
#include "support/display_helpers.h"
#include "support/test_rig.h"

namespace morvantis {
namespace {

using Planes = std::array<machine::Ega::Plane, 4>;

Planes planes_of(const machine::Ega& ega) {
    return {ega.plane(0), ega.plane(1), ega.plane(2), ega.plane(3)};
}

// A started screen: busy background, the pointer shown at (row, column).
void show_pointer_at(testing::TestRig& rig, int row, int column) {
    set_graphics_mode(*rig.game);
    testing::scribble_screen(rig.machine.ega);
    rig.game->pointer.row = std::uint16_t(row);
    rig.game->pointer.column = std::uint16_t(column);
    pointer_show(*rig.game);
}

TEST(Pointer, StepsStopAtTheEdgesWithoutRedrawingAndADiagonalKeepsItsOtherStep) {
    struct Case {
        const char* what;
        int row, column;
        std::uint16_t direction;  // high byte vertical, low byte horizontal: 0 up/left, 1 none, 2 down/right
        int to_row, to_column;
    };
    const Case cases[] = {
        {"up at row 1", 1, 5, 0x0001, 1, 5},
        {"left at column 1", 5, 1, 0x0100, 5, 1},
        {"down at row 23", 23, 5, 0x0201, 23, 5},
        {"right at column 38", 5, 38, 0x0102, 5, 38},
        {"up-right in the top right corner", 1, 38, 0x0002, 1, 38},
        {"down-right in the bottom right corner", 23, 38, 0x0202, 23, 38},
        {"no step either way", 9, 9, 0x0101, 9, 9},
        {"up-left at row 1", 1, 5, 0x0000, 1, 4},
        {"down-left at row 23", 23, 5, 0x0200, 23, 4},
        {"up-right at column 38", 5, 38, 0x0002, 4, 38},
        {"down-left at column 1", 5, 1, 0x0200, 6, 1},
        {"down-right inside", 22, 37, 0x0202, 23, 38},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TestRig rig;
        Game& g = *rig.game;
        show_pointer_at(rig, c.row, c.column);
        // A byte written into the ring's opaque corner behind the pointer's back: an erase puts the old
        // background back over it and a place covers it, so it survives only if nothing is redrawn.
        rig.machine.ega.out(machine::port_sequencer_index, machine::sequencer_map_mask);
        rig.machine.ega.out(machine::port_sequencer_data, 0x0F);
        rig.machine.ega.write(std::size_t(8 * c.row * 80 + 2 * c.column), 0x5A);
        const Planes before = planes_of(rig.machine.ega);

        pointer_move(g, c.direction);

        EXPECT_EQ(g.pointer.row, c.to_row);
        EXPECT_EQ(g.pointer.column, c.to_column);
        EXPECT_EQ(g.pointer.visible, 1);
        if (c.to_row == c.row && c.to_column == c.column) {
            EXPECT_TRUE(planes_of(rig.machine.ega) == before) << "the screen was redrawn";
        } else {
            // The ring over the untouched background at its new cell, and nothing of it left behind.
            testing::TestRig reference;
            show_pointer_at(reference, c.to_row, c.to_column);
            EXPECT_TRUE(planes_of(rig.machine.ega) == planes_of(reference.machine.ega));
        }
    }
}

}  // namespace
}  // namespace morvantis
