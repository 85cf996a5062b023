#pragma once
// What a story source refers to outside itself: the chapter's messages and pictures, by number and by
// name, so that a reference to one that is not there, or is empty, is an error at the reference.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/near_name.h"
#include "common/read_file.h"
#include "kit/message_source.h"
#include "kit/picture_files.h"

namespace morvantis::kit {

struct StoryContext {
    std::optional<MessageSet> messages;  // the chapter's messages.txt, when it reads
    std::string messages_file;
    std::string messages_with_problem;      // the messages.txt that is there but does not read
    std::optional<PictureFolder> pictures;  // the chapter's pictures/, when it is there
    std::string pictures_folder;
    std::string pictures_with_problem;  // the pictures/ that is there but does not list
    // False: names are looked up, but a message or picture given by number need not be there (to read a
    // story whose reference is wrong, for what the rest of it says).
    bool numbers_must_be_there = true;
};

// The messages.txt and pictures/ beside a story source (chapterN/story.txt); what is not there, or does
// not read, is left out (its own build step names its problems).
StoryContext story_context_beside(const std::string& story_file);
// The same with the messages.txt beside it as already read (no bytes: not there).
StoryContext story_context_beside(const std::string& story_file, const FileRead& messages);

}  // namespace morvantis::kit
