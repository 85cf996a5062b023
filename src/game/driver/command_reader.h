#pragma once
// The keyboard command reader: pointer moves, quit, save, load and the music toggle, until Enter or Space.
#include <cstdint>

namespace morvantis {

struct Game;

std::uint8_t read_commands(Game& g, std::uint16_t allow_load);

// The keys that save and load (either case), each followed by a slot digit; then the message after the
// slot waits for any key.
inline constexpr std::uint8_t key_save = 's';
inline constexpr std::uint8_t key_load = 'c';
// The messages of every chapter's message file that saving and loading print: the prompt for the slot
// digit, then the one shown after it.
inline constexpr std::uint16_t message_slot_prompt = 3;
inline constexpr std::uint16_t message_after_slot = 2;

}  // namespace morvantis
