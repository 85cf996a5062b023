#pragma once
// A soft lock's way there in the author's words: each pick by what it picks (the actor it brings up,
// the choice it confirms, by their names), beside the key script token that replays it.
#include <cstdint>
#include <string>
#include <vector>

#include "kit/explore_search.h"

namespace morvantis::kit {

// A choice's first words as a player reads them, without the marks that lead it ("> "): what
// ExploreChapter::message_words holds.
std::string choice_words(const Bytes& message);

// Each pick from the chapter's entry to state `from`, then `last`: "pick wren (pick:7)", "continue
// (pick:5)", "choose \"Snatch the chart\" (choice 2, pick:6)".
std::vector<std::string> pick_steps(const ExploreChapter& chapter, const Graph& graph, std::uint32_t from,
                                    const Edge& last);

// "after pick wren (pick:7), continue (pick:5), ...": the steps as a finding tells them.
std::string picks_text(const std::vector<std::string>& steps);

}  // namespace morvantis::kit
