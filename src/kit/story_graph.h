#pragma once
// The story's threads as a Graphviz graph: one box per scene, grouped by the actor whose pages show
// it; arrows for the page moves of each choice (dashed: the fail pages), the actor hotspots that start
// threads, the end marker; dotted arrows from the scenes that set a flag to the scenes that need it.
#include <string>

#include "kit/story_source.h"

namespace morvantis::kit {

std::string story_graph_dot(const ChapterStory& story, const StoryNames& names);

}  // namespace morvantis::kit
