#pragma once
// The ten slot files "qavo0" to "qavo9": the StoryState, 340 bytes.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "game/files/data_files.h"
#include "game/record/story_records.h"

namespace morvantis {

struct Game;

// The slot file of slot `digit` ("0" to "9").
FileName slot_file_name(char digit);
std::uint8_t read_slot_key(Game& g);
void save_game(Game& g);
void load_game(Game& g);

// The slot file's bytes for a state, and back. A slot is accepted only when it is whole and its values
// keep the story's limits (chapter 0-4 or 6-9, current actor 0-20, every page 0, 99 or inside the
// scene table); anything else is refused like a missing file.
std::array<std::uint8_t, slot_file_size> encode_slot(const StoryState& state);
std::optional<StoryState> decode_slot(std::span<const std::uint8_t> bytes);
// The values of a whole slot as they stand, whether or not the game would accept them; nothing when
// the slot is short.
std::optional<StoryState> read_slot_fields(std::span<const std::uint8_t> bytes);

}  // namespace morvantis
