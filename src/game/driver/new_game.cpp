/*
 * Builds a Game with chapter 0's story already in memory, which the start needs because
 * open_chapter loads messages, pictures and music but no story file.
 */
#include "game/driver/new_game.h"

#include "game/display/dithered_drawing.h"
#include "game/display/dithered_rows.h"
#include "game/story/chapter0_tables.h"

namespace morvantis {

std::unique_ptr<Game> make_game(machine::Machine& machine) {
    auto game = std::make_unique<Game>(machine);
    install_chapter0_tables(game->story, game->tables, /*with_actors=*/true);
    game->dither.tables = make_builtin_dither_tables();
    game->dither.draw_path = draw_path_from_environment();
    return game;
}

}  // namespace morvantis
