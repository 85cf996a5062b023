#pragma once
// A soft lock's way there in the author's words: each pick by what it picks (the actor it brings up,
// the choice it confirms, by their names), beside the key script token that replays it.
#include <cstdint>
#include <string>

#include "kit/explore_search.h"

namespace morvantis::kit {

// "after pick wren (pick:7), continue (pick:5), choose \"Snatch the chart\" (choice 2, pick:6)": the
// picks from the chapter's entry to state `from`, then `last`.
std::string picks_text(const ExploreChapter& chapter, const Graph& graph, std::uint32_t from,
                       const Edge& last);

}  // namespace morvantis::kit
