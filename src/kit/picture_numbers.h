#pragma once
// Picture numbers declared beside the pictures, for a file whose name gives no number or not the one
// wanted: chapterN/pictures/numbers.txt, a line for each such file, its name and its number
//
//   # the harbour was drawn as 07-harbour.png, and is picture 12
//   07-harbour.png 12
//   gull.png 3
//
// (tokens as in the story source: a name with a space, "," or ":" cannot be given one). A declared
// number takes the place of the file name's; the numbers of the other files stay theirs.
#include <map>
#include <string>
#include <vector>

#include "kit/kit_result.h"

namespace morvantis::kit {

inline constexpr const char* picture_numbers_name = "numbers.txt";

struct DeclaredNumber {
    int number = 0;
    int line = 0;  // where numbers.txt gives it: the file name's token
    int column = 0;
    int number_column = 0;
};

struct PictureNumbers {
    std::string file;                               // the folder's numbers.txt, or "" when it has none
    std::map<std::string, DeclaredNumber> by_name;  // by file name
};

// The folder's numbers.txt; each line that cannot be read is a problem at its line and column (a
// number outside 1-128, a file or a number given twice).
PictureNumbers read_picture_numbers(const std::string& directory, std::vector<Problem>& problems);

}  // namespace morvantis::kit
