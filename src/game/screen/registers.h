#pragma once
// The EGA's indexed registers as the game writes them: the index to `port`, the value to `port` + 1.
// Inline and straight to the adapter, whose ports these are: the pointer selects a plane a dozen times
// a step.
#include <cstdint>

#include "game/record/game.h"

namespace morvantis {

// `value`'s low byte is the register's index, its high byte the value written.
inline void write_register_pair(machine::Ega& ega, std::uint16_t port, std::uint16_t value) {
    ega.out(port, std::uint8_t(value & 0xFF));
    ega.out(std::uint16_t(port + 1), std::uint8_t(value >> 8));
}

inline void write_register_pair(Game& g, std::uint16_t port, std::uint16_t value) {
    write_register_pair(g.machine.ega, port, value);
}

}  // namespace morvantis
