/*
 * Sends the index byte before the value byte, because the index selects which register receives
 * the value.
 */
#include "game/screen/registers.h"

#include "game/record/game.h"

namespace morvantis {

void write_register_pair(Game& g, std::uint16_t port, std::uint16_t value) {
    g.machine.out(port, std::uint8_t(value & 0xFF));
    g.machine.out(std::uint16_t(port + 1), std::uint8_t(value >> 8));
}

}  // namespace morvantis
