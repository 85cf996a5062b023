/*
 * Leaves the game; both clean-up calls come before terminate, because nothing after it would run.
 */
#include "game/driver/quit.h"

#include "game/record/game.h"
#include "game/screen/screen.h"
#include "game/sound/music_player.h"

namespace morvantis {

void quit_to_dos(Game& g) {
    music_shutdown(g);
    set_text_mode(g);
    g.machine.dos.terminate(0, machine::RunEnd::quit);
}

}  // namespace morvantis
