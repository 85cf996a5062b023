#pragma once
// What a build finds of each chapter's story, at the source line that causes it: everything
// `story check` finds of the chapter's story source, and everything `explore` finds of the chapter as
// its data files play it. A chapter whose files are as the last build found them, entered as then
// (the chapter before leaves the entry), takes the findings remembered for them.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "kit/data_dir_check.h"
#include "kit/explorer.h"
#include "kit/kit_result.h"

namespace morvantis::kit {

struct SourceCheck {
    std::vector<DirFinding> findings;
    EntryState after;  // what the chapter's shortest way through leaves for the next chapter
};
using SourceChecks = std::map<std::uint64_t, SourceCheck>;

// Every chapter of the comic whose sources are in `source` and whose data files are in `data`.
// With `pending`, its files are checked as they will be, whether or not they are in place yet.
std::vector<DirFinding> check_chapter_stories(const std::string& source, const std::string& data,
                                              const SourceChecks& remembered, SourceChecks& kept,
                                              const PendingFiles* pending = nullptr);

// "file:line:column" of a problem, as far as it has them.
std::string file_line(const Problem& p);

// The line of `story`'s source that gives a story finding's record: a choice's ("scene 5 choice 1
// pass") is on the line of that choice, any other on the line of its first two words ("scene 5 show" on
// that of "scene 5"); 0 when none does.
int story_record_line(const StorySource& story, const std::string& record);

// The chapter's tables and what its data files hold, for the explorer; with `source_dir`, the
// chapter's story source names its records. A file of `pending` is taken as it will be.
Result<ExploreChapter> load_explore_chapter(const std::string& directory, const std::string& source_dir,
                                            int n, const PendingFiles* pending = nullptr);

}  // namespace morvantis::kit
