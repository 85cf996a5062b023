#pragma once
// The story's steps draw through these: on the screen, or through the game's StoryDisplay when it has one.
#include <cstdint>

namespace morvantis {

struct Game;

void story_copy_picture_area(Game& g);
void story_draw_bank_picture(Game& g, std::int16_t n, std::int16_t x, std::int16_t y);
void story_pointer_hide(Game& g);
void story_pointer_show(Game& g);
void story_clear_text_area(Game& g);
void story_print_message(Game& g, std::uint16_t n);

}  // namespace morvantis
