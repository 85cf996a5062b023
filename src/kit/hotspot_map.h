#pragma once
// The hotspots of a chapter over its own frame and panel, as the engine draws them: each hotspot's
// rectangle in a colour of its own, labelled with its number and what it does (the panel's controls by
// name, an actor hotspot by the actors it starts, named as the story source names them), and a dot on
// the point of every pointer cell that picks it (an earlier hotspot wins where they overlap).
#include <cstdint>
#include <string>
#include <vector>

#include "kit/kit_result.h"

namespace morvantis::kit {

// The 640 x 200 screen's colour numbers, rows from the top.
Result<std::vector<std::uint8_t>> preview_hotspots(const std::string& data_directory, int chapter);

// The colour a hotspot (1-12) is drawn in.
std::uint8_t hotspot_map_colour(int hotspot);

}  // namespace morvantis::kit
