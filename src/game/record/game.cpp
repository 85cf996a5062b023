/*
 * Builds a game around the given machine, which the music player shares.
 */
#include "game/record/game.h"

namespace morvantis {

Game::Game(machine::Machine& m) : machine(m) {
    music.machine = &m;
}

}  // namespace morvantis
