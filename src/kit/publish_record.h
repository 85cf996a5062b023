#pragma once
// The record a published folder keeps of the files its publish wrote, so that the next publish into it
// removes what the earlier one wrote and this one no longer does (an engine file renamed, data laid out
// anew), and nothing else: a reader uploading the folder ships only the page that plays.
//
// The record is the text file `.morvantis-publish` in the folder: a first line
// "morvantis-tool publish record 1", then a line for each file written, "HASH SIZE PATH": the file's
// content hash (common/content_hash.h, 16 hex digits), its size in bytes in decimal, and its path
// relative to the folder with '/' between names.
//
// The folder may come from anywhere, so the record is only a list of candidates. A file it names is
// removed only when it lies inside the folder (a relative path, no "." or ".." and no empty name), is
// reached through no link, is a regular file and still holds exactly the bytes recorded: anything else
// is kept and said. A record that is not a regular file, or that does not begin with the first line
// above, is neither obeyed nor replaced; a folder without one keeps every file but those written now.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kit/kit_result.h"

namespace morvantis::kit {

inline constexpr std::string_view publish_record_name = ".morvantis-publish";

struct PublishedFile {
    std::string path;  // relative to the folder, '/' between names
    std::span<const std::uint8_t> bytes;
};

struct Tidied {
    std::vector<std::string> removed;  // paths as the folder's path joined with the recorded one
    std::vector<std::string> notes;    // each recorded file kept, or a record ignored, and why
};

// Removes from `folder` each file the earlier record names that `written` does not, then records
// `written` (with any file that could not be removed, so the next publish tries again). A problem only
// when the new record cannot be written.
Result<Tidied> tidy_and_record(const std::string& folder, const std::vector<PublishedFile>& written);

}  // namespace morvantis::kit
