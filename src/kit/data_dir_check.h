#pragma once
// The check of a whole data directory before anyone plays it: every file each chapter opens is there
// (found as the game finds it, regardless of case) and reads as the game reads it; every message and
// picture number the chapter's story tables use (chapter 0: the built-in tables) exists in that
// chapter's files, and every picture fits where it is drawn.
#include <string>
#include <vector>

namespace morvantis::kit {

struct DirFinding {
    std::string file;    // the file's path in the directory
    std::string record;  // what in it, or what uses it ("picture 12, used by scene 10 show of str1.dat")
    std::string text;
    std::string describe() const;  // "file: record: text"
};

std::vector<DirFinding> check_data_directory(const std::string& directory);

}  // namespace morvantis::kit
