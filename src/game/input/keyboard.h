#pragma once
// The keyboard primitives: every key byte the game reads comes through wait_key.
#include <cstdint>

namespace morvantis {

struct Game;

std::uint8_t wait_key(Game& g);
void flush_keys(Game& g);

}  // namespace morvantis
