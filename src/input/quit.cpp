/*
 * Ends the game in order: music first, then text mode, then the DOS termination.
 */
#include "input/quit.h"

#include "display/screen.h"
#include "driver/game.h"
#include "sound/music_player.h"

namespace morvantis {

void quit_to_dos(Game& g) {
    music_shutdown(g);
    set_text_mode(g);
    g.machine.dos.terminate(0, platform::RunEnd::quit);
}

}  // namespace morvantis
