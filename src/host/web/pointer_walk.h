#pragma once
// A mouse or a finger on the screen, turned into the keys that move the game's pointer there: the game
// reads only key bytes, so a click stays exactly what a keyboard could have typed, and a recording or
// replay of it is exact.
//
// The host does not know where the pointer is (the game may have ignored cursor keys at a prompt), so
// the walk first runs it into the top-left cell, where Home can take it no further (the pointer steps
// each axis on its own and stops at its bounds, rows 1-23 and columns 1-38), then down and to the right.
#include <vector>

#include "host/key_mapping.h"

namespace morvantis::host {

struct PointerCellTarget {
    int row = 1;     // 1-23
    int column = 1;  // 1-38
};

// The cell that holds a pixel of the 640 x 200 screen, the nearest one for a pixel outside every cell.
PointerCellTarget pointer_cell_at(int pixel_x, int pixel_y);

// The keystrokes that bring the pointer to `target` from any cell.
std::vector<KeyBytes> walk_pointer_to(PointerCellTarget target);

}  // namespace morvantis::host
