#pragma once
// The names a decompiled chapter is written with: the build's record of the sources' own names where
// the data directory has it, and names made up from the data for everything else the story uses.
//
// Made-up names are lower case words joined by _, and unique within their kind (a second "gull" is
// "gull_2"; one that would be a keyword of the story source takes the suffix too):
//   message  its first three words ("> Hold out a fish" is hold_out_a)
//   actor    the capitalised word its thread's pages use most where a sentence does not begin (a
//            name: "Wren's" counts as wren), else actor_N
//   scene    the first three words of the message it shows (else of its otherwise message), else its
//            actor's name and page (wren_4), else scene_N
//   flag     what sets it first, in scene order: saw_SCENE for a scene's sets, chose_MESSAGE for a
//            choice's (chose_SCENE_J for one without a message), else flag_N
//   hotspot  1-6 by the panel's roles (previous_choice ... confirm), an actor hotspot by its actors'
//            names (wren_pip), else hotspot_N
//   picture  a portrait (picture k of actor k) by its actor, else the first scene that shows it, else
//            set_N for the first image set that holds it
#include <optional>
#include <string>

#include "kit/message_source.h"
#include "kit/story_source.h"

namespace morvantis::kit {

// `recorded`'s names, and names made up for what the story or the messages hold that it leaves
// unnamed; either may be missing.
StoryNames complete_names(const StoryNames& recorded, const ChapterStory* story, const MessageSet* messages);

// The chapter a data file belongs to, by the digit in its name (str3.dat, texte3.bin); -1 for none.
int chapter_of_data_file(const std::string& file);

// The names to decompile the data file `file` with: the record of its directory, completed from the
// chapter's story and message files beside it (strN.dat, texteN.bin) as far as they read.
StoryNames names_for_data_file(const std::string& file);

// `names` less the messages and pictures that a story source written at `source` could not name:
// those the messages.txt and pictures/ beside it do not give that name.
StoryNames names_readable_at(StoryNames names, const std::string& source);

}  // namespace morvantis::kit
