#pragma once
// The keyboard command reader: pointer moves, quit, save, load and the music toggle, until Enter or Space.
#include <cstdint>

namespace morvantis {

struct Game;

std::uint8_t read_commands(Game& g, std::uint16_t allow_load);

}  // namespace morvantis
