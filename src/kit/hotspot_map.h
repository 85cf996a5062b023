#pragma once
// The hotspots of a chapter over its own frame and panel, as the engine draws them: each hotspot's
// rectangle in a colour of its own, labelled with its number, and a legend of each one's name and what
// it does (the panel's controls by role, an actor hotspot by the actors it starts; names as the story
// source gives them, from the build's name record), and a dot on
// the point of every pointer cell that picks it (an earlier hotspot wins where they overlap).
#include <cstdint>
#include <string>
#include <vector>

#include "game/record/story_records.h"
#include "kit/kit_result.h"
#include "kit/story_source.h"

namespace morvantis::kit {

// The 640 x 200 screen's colour numbers, rows from the top.
Result<std::vector<std::uint8_t>> preview_hotspots(const std::string& data_directory, int chapter);

// The legend's lines, one for each hotspot the chapter has: "7 door: starts keeper, gull", "5 continue"
// (a control its role names), "8 starts actor 2" (a hotspot without a name).
std::vector<std::string> hotspot_legend(const HotspotTable& hotspots, const StoryNames& names);

// The colour a hotspot (1-12) is drawn in.
std::uint8_t hotspot_map_colour(int hotspot);

}  // namespace morvantis::kit
