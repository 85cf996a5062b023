#pragma once
// The check of a whole data directory before anyone plays it: every file each chapter opens is there
// (found as the game finds it, regardless of case) and reads as the game reads it; every message and
// picture number the chapter's story tables use (chapter 0: the built-in tables) exists in that
// chapter's files, and every picture fits where it is drawn.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace morvantis::kit {

struct DirFinding {
    std::string file;    // the file's path in the directory
    std::string record;  // what in it, or what uses it ("picture 12, used by scene 10 show of str1.dat")
    std::string text;
    std::string source;            // "src/chapter1.story:12:3" when a story source gives the record
    std::string describe() const;  // "[source: ]file: record: text"
};

// Data files whose bytes a build holds as it checks them, by name in the directory: those it is putting in
// place, with their new bytes, and those it read and leaves as they are; and the temporaries that carry
// the new ones there (by name), which are not files an interrupted program left behind.
struct PendingFiles {
    std::map<std::string, std::string> bytes;
    std::set<std::string> temporaries;
    // The new bytes of `name`, or null when it is not one of them.
    const std::string* find(const std::string& name) const;
};

// `source_dir`, when not empty, holds the chapters' story sources (chapterN/story.txt or chapterN.story)
// that name the source line and column of what the story tables use.
std::vector<DirFinding> check_data_directory(const std::string& directory,
                                             const std::string& source_dir = "");

// What the check found of each chapter, by a key of every byte of the chapter's files it read (and the
// number of titles): the same files give the same findings, so a build remembers them and checks again
// only the chapters whose files changed.
using ChapterChecks = std::map<std::uint64_t, std::vector<DirFinding>>;
// The check as above: a chapter whose key (its sources' bytes included) is in `remembered` takes the
// findings kept there; `kept` gets every chapter's key and findings of this check.
// With `pending`, its files are checked as they will be, whether or not they are in place yet.
std::vector<DirFinding> check_data_directory(const std::string& directory, const std::string& source_dir,
                                             const ChapterChecks& remembered, ChapterChecks& kept,
                                             const PendingFiles* pending = nullptr);

}  // namespace morvantis::kit
