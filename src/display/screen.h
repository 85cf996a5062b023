#pragma once
// The planar screen: mode switches, the plane registers and the copies from the SceneBuffer.
#include <cstdint>

namespace morvantis {

struct Game;

void set_graphics_mode(Game& g);
void set_text_mode(Game& g);
void write_register_pair(Game& g, std::uint16_t port, std::uint16_t value);
void copy_picture_area(Game& g);
void copy_full_screen(Game& g);

}  // namespace morvantis
