/*
 * Sets up a new game's starting state and ties it to a machine that must outlive it, since only
 * references are kept.
 */
#include "driver/game.h"

#include "display/dithered_drawing.h"
#include "story/chapter0_tables.h"

namespace morvantis {

Game::Game(platform::Machine& m) : machine(m) {
    install_chapter0_tables(story, tables, /*with_actors=*/true);
    dither.tables = make_builtin_dither_tables();
    music.machine = &m;
}

std::unique_ptr<Game> make_game(platform::Machine& machine) { return std::make_unique<Game>(machine); }

}  // namespace morvantis
