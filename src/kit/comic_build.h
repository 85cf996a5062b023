#pragma once
// The build of a whole comic: a source tree laid out as docs/formats.md describes (palette.txt,
// title.png, ending.png, titles.txt, chapterN/frame.png, panel.png, pictures/*.png, messages.txt,
// music.txt, story.txt) compiled into a data directory, then checked.
//
// Each data file is one step with its inputs. A step reads each input once, and both its key and its
// output come from those bytes, so a file caught while an editor rewrites it gives a file and a key that
// agree. A step runs only when what it reads differs, by content, from what it read when it last wrote
// its file, or when the file is no longer what it wrote; what each step read is kept in the data
// directory's build record (build_record.h). A step's output is written whole or not at all, and a step
// that fails leaves the others to build. A data file the build made whose source is gone is removed.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "kit/build_record.h"
#include "kit/data_dir_check.h"

namespace morvantis::kit {

struct BuildStep {
    std::string output;               // the data file's name in the data directory
    std::string command;              // "palette compile", "bank build", ...
    std::vector<std::string> inputs;  // source paths, in the command's order
    std::vector<std::string> extra;   // read too, but not arguments: a colours file
    std::string colours;              // --colours FILE, or empty
    std::string palette;              // --palette FILE (in the data directory), or empty
    int chapter = -1;                 // --chapter N, or -1
};

// The steps of the tree at `source`, in build order (the palette first: pictures may be read in its
// colours). A chapter whose folder is not there has no steps; the check after the build names it.
std::vector<BuildStep> comic_build_steps(const std::string& source, const std::string& data);

struct BuildSummary {
    std::vector<std::string> rebuilt;   // the files written, in build order
    std::size_t unchanged = 0;          // steps with nothing to do
    std::size_t held = 0;               // not made again, or made and not put in place: kept as it was
    std::size_t not_made = 0;           // steps that failed with no file of theirs to keep
    std::vector<std::string> removed;   // the build's files whose sources are gone, taken out
    std::vector<std::string> problems;  // "file:line:column: text", one for each step that failed
    std::vector<DirFinding> findings;   // what the checks found, each at its source where it has one
    // What the steps said of the files beside writing them (colours a picture cannot keep), also of the
    // files not made again: no problem, the files are written.
    std::vector<std::string> warnings;
    bool ok() const { return problems.empty() && findings.empty(); }
    // Every problem and finding as the build tells it, at its source's file:line:column where it has one.
    std::vector<std::string> lines() const;
};

// A finding at its source's place, in the author's words, when it has one; otherwise as the check of
// the data directory words it.
std::string build_finding_line(const DirFinding& f);

// Builds what changed, then checks all of it: the data directory as `check` does, each chapter's story
// as `story check` and `explore` do, on the new files' bytes before any of them is put in place. A file
// whose source has a problem stays as it was, and so do the files of its chapter made again beside it
// (they must match it); the record makes each of them again at the next build. `out` gets each step's
// report of the file it wrote. The problems are also left in DATA/.morvantis-problems
// (common/build_problems.h) for a window that plays DATA.
BuildSummary build_comic(const std::string& source, const std::string& data, std::ostream& out);

}  // namespace morvantis::kit
