#pragma once
// The planar screen: mode switches, the plane registers and the copies from the SceneBuffer.
#include <cstdint>

#include "game/screen/registers.h"

namespace morvantis {

struct Game;

void set_graphics_mode(Game& g);
void set_text_mode(Game& g);
void copy_picture_area(Game& g);
void copy_full_screen(Game& g);

}  // namespace morvantis
