#pragma once
// The keyboard-driven pointer, drawn straight into the planes, and the screen-writer rule.
#include <cstdint>

namespace morvantis {

struct Game;

void pointer_place(Game& g);
void pointer_erase(Game& g);
void pointer_show(Game& g);
void pointer_hide(Game& g);
void pointer_init(Game& g);
void pointer_move(Game& g, std::uint16_t direction);

// Where a pointer move in `direction` (high byte vertical, low byte horizontal: 0 up or left, 1 none,
// 2 down or right) takes the pointer from (row, column): a step stops at the edge of its axis alone.
struct PointerCell {
    std::uint16_t row = 0;
    std::uint16_t column = 0;
    bool operator==(const PointerCell&) const = default;
};
PointerCell pointer_cell_after(PointerCell from, std::uint16_t direction);

inline constexpr std::uint16_t pointer_first_row = 1, pointer_last_row = 23;
inline constexpr std::uint16_t pointer_first_column = 1, pointer_last_column = 38;

}  // namespace morvantis
