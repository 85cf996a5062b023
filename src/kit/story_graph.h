#pragma once
// The story's threads as a Graphviz graph: one box per scene, grouped by the actor whose pages show
// it; arrows for the page moves of each choice (dashed: the fail pages), the actor hotspots that start
// threads, the end marker; dotted arrows from the scenes that set a flag to the scenes that need it.
#include <string>

#include "kit/message_source.h"
#include "kit/story_source.h"

namespace morvantis::kit {

// With the chapter's messages, each scene's box carries the first words of its page's message.
std::string story_graph_dot(const ChapterStory& story, const StoryNames& names,
                            const MessageSet* messages = nullptr);

// The first words of a message as plain text, at most `most` characters, "..." where it was cut.
std::string message_words(const Bytes& message, std::size_t most);

}  // namespace morvantis::kit
