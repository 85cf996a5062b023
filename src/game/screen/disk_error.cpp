/*
 * Clears the text area, prints its two lines on text rows 19 and 21, and returns once wait_key
 * does.
 */
#include "game/screen/disk_error.h"

#include "game/input/keyboard.h"
#include "game/record/game.h"
#include "game/screen/text.h"

namespace morvantis {

void show_disk_error(Game& g) {
    clear_text_area(g);
    set_cursor(g, 19, 12);
    print_plain(g, " - DISK ERROR - ");
    set_cursor(g, 21, 10);
    print_plain(g, " - PRESS ANY KEY - ");
    wait_key(g);
}

}  // namespace morvantis
