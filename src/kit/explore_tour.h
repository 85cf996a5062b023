#pragma once
// The explorer's ways through a chapter's graph of states, as hotspot picks: the walkthrough (the
// shortest way to the chapter's end) and the tour (every page that can be shown while the game waits).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kit/explore_search.h"

namespace morvantis::kit {

// The picks of the shortest way from the graph's first state to the chapter's end; the chapter can end.
std::vector<std::uint16_t> shortest_way_to_the_end(const Graph& graph);

struct Tour {
    std::vector<std::uint16_t> picks;   // 0 for a load of the game saved at the entry
    bool memory_bound_reached = false;  // the states after a load passed the bound: no picks
    std::size_t table_bytes = 0;        // then both graphs' tables
};

// The tour of `graph` (the chapter's, from its entry, which can end) that shows each page of
// `pages_to_see` (1 by scene * 2 + alternative) while the game waits.
Tour tour_of(Explorer& explorer, const ExploreChapter& chapter, const EntryState& entry,
             const ExploreLimits& limits, Workers& workers, const Graph& graph,
             const std::vector<std::uint8_t>& pages_to_see);

}  // namespace morvantis::kit
