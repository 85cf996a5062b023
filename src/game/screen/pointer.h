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

}  // namespace morvantis
