#pragma once
// A chapter's story as a map of pages, for the studio to draw: each scene a page its threads can show
// (with its first words, its picture and its source line), the page moves of its choices, the actor
// hotspots that start threads; and a search over the comic's every source text (messages, names,
// story lines, numbers).
#include <optional>
#include <string>
#include <string_view>

#include "kit/story_source.h"
#include "studio/source_tree.h"
#include "studio/studio_views.h"

namespace morvantis::studio {

// {"chapter", "story", "scenes": [{"scene", "name", "line", "words", "picture", "reached", "column",
//  "row"}], "moves": [{"from", "to" (a scene, or -1), "end", "stop", "choice", "words" (the choice's
//  text, or ""), "fail", "actor", "bends": [[column, row]]}], "starts": [{"hotspot", "actor", "scene"}],
//  "crossings"}, laid out as map_layout.h tells. Threads are followed as the kit's story analysis
// follows them, without regard to the flags.
Answer story_map(const SourceTree& tree, int chapter);

// The chapter's messages as the build makes them from the sources: its messages.txt with the texts
// `story` (its story source's bytes) writes at the scenes; none when they do not read.
std::optional<kit::MessageSet> chapter_messages(const SourceTree& tree, int chapter,
                                                const std::string& story);

// The chapter's messages.txt for reading its story source, whose texts take numbers around it.
kit::StoryContext messages_context(const SourceTree& tree, int chapter);

// The chapter's story source `bytes` (at `path`) as the build reads it: its texts numbered around the
// chapter's messages.txt, its names looked up in the messages and pictures beside it. One whose
// pictures are not all there yet (one still to draw) is read with the messages alone, then alone;
// the first problem when none reads.
kit::Result<kit::StorySource> read_chapter_story(const SourceTree& tree, int chapter, std::string_view bytes,
                                                 const std::string& path);

// "CHAPTER:ACTOR:PAGE" of a page that shows `scene`, as the engine's --start takes it: a page the
// threads reach where there is one. Empty when no actor's pages show it.
std::string start_of_scene(const kit::ChapterStory& story, int chapter, int scene);

// Every line of the sources' text files that holds `query` (without regard to case): {"results":
// [{"path", "line", "column", "text"}], "more": whether results were left off}.
Answer search_sources(const SourceTree& tree, std::string_view query);

}  // namespace morvantis::studio
