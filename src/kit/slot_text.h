#pragma once
// A saved game (a slot file "qavo0" to "qavo9") as readable text, for inspection.
#include <cstdint>
#include <span>
#include <string>

#include "kit/kit_result.h"

namespace morvantis::kit {

// The stored fields, and whether the game would accept the slot (and why not). Fails only on a file
// too short to hold a StoryState.
struct SlotReport {
    std::string text;
    bool accepted = false;
};
Result<SlotReport> describe_slot(std::span<const std::uint8_t> bytes, const std::string& file);

}  // namespace morvantis::kit
