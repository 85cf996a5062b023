/*
 * Sends each drawing step of the story to the game's `story_display` when that pointer is set, and
 * otherwise to the plain function that draws on the screen; exactly one of the two runs.
 */
#include "game/story/story_display.h"

#include "game/display/dithered_drawing.h"
#include "game/record/game.h"
#include "game/screen/pointer.h"
#include "game/screen/screen.h"
#include "game/screen/text.h"

namespace morvantis {

void story_copy_picture_area(Game& g) {
    if (g.story_display != nullptr)
        g.story_display->copy_picture_area(g);
    else
        copy_picture_area(g);
}

void story_draw_bank_picture(Game& g, std::int16_t n, std::int16_t x, std::int16_t y) {
    if (g.story_display != nullptr)
        g.story_display->draw_bank_picture(g, n, x, y);
    else
        draw_bank_picture(g, n, x, y);
}

// The pointer is tested anew on every call, so a display set or cleared between a hide and its
// show would leave the two on different targets.
void story_pointer_hide(Game& g) {
    if (g.story_display != nullptr)
        g.story_display->pointer_hide(g);
    else
        pointer_hide(g);
}

void story_pointer_show(Game& g) {
    if (g.story_display != nullptr)
        g.story_display->pointer_show(g);
    else
        pointer_show(g);
}

void story_clear_text_area(Game& g) {
    if (g.story_display != nullptr)
        g.story_display->clear_text_area(g);
    else
        clear_text_area(g);
}

void story_print_message(Game& g, std::uint16_t n) {
    if (g.story_display != nullptr)
        g.story_display->print_message(g, n);
    else
        print_message(g, n);
}

}  // namespace morvantis
