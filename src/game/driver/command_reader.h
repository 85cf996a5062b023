#pragma once
// The keyboard command reader: pointer moves, quit, save, load and the music toggle, until Enter or Space.
#include <cstdint>
#include <optional>
#include <vector>

namespace morvantis {

struct Game;

std::uint8_t read_commands(Game& g, std::uint16_t allow_load);

// The fewest pointer keys (each 0 and its scan code, the diagonals among them) that the command reader
// takes to move the pointer from its cell to one that picks hotspot `hotspot` of the tables now in
// force; empty when it is there already, nullopt when no cell picks it.
std::optional<std::vector<std::uint8_t>> walk_to_hotspot(const Game& g, std::uint16_t hotspot);

}  // namespace morvantis
