#pragma once
// The problems of the last build of a data directory, for the window that plays it: the build writes
// them into the directory under a hidden name the game never opens (one line each, the first the one
// to show) and removes the file when a build has none.
#include <string>

namespace morvantis {

inline constexpr const char* build_problems_name = ".morvantis-problems";

// The first problem the file in `directory` holds (its first line, of at most the first 4 KiB), or
// empty when there is none.
std::string first_build_problem(const std::string& directory);

}  // namespace morvantis
