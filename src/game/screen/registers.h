#pragma once
// The EGA's indexed registers as the game writes them: the index to `port`, the value to `port` + 1.
#include <cstdint>

namespace morvantis {

struct Game;

// `value`'s low byte is the register's index, its high byte the value written.
void write_register_pair(Game& g, std::uint16_t port, std::uint16_t value);

}  // namespace morvantis
