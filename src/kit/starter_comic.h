#pragma once
// A starter comic: the whole source tree of a small comic that builds with no problem, explores with no
// problem and plays from the title through every chapter to the ending, named throughout, for an author
// to change page by page. Chapter 0 plays on the game's built-in tables, so its stand-ins are the 52
// messages and 24 pictures they show; every other chapter is a two-actor story of three scenes.
#include <optional>
#include <string>

#include "kit/kit_result.h"

namespace morvantis::kit {

// Writes the tree into `directory`, which must be empty or not there yet; what it wrote, counted.
Result<std::size_t> write_starter_comic(const std::string& directory);

}  // namespace morvantis::kit
