/*
 * Reads the text file that gives pictures their numbers by file name, keeping the line and columns
 * of each entry so that later problems can point at it. A faulty line is reported and left out
 * while the others are still read; a file that cannot be read or split into tokens gives no
 * numbers at all. In what comes back each name and each number stands once, with numbers from 1 to
 * 128, and list_picture_folder counts on that.
 */
#include "kit/picture_numbers.h"

#include <filesystem>

#include "common/quote_input.h"
#include "common/read_file.h"
#include "game/record/display_state.h"
#include "kit/source_tokens.h"

namespace morvantis::kit {

PictureNumbers read_picture_numbers(const std::string& directory, std::vector<Problem>& problems) {
    PictureNumbers numbers;
    const std::string path = (std::filesystem::path(directory) / picture_numbers_name).string();
    std::error_code ec;
    // Having no such file is normal and gives an empty result. The link itself is looked at, not
    // its target, so a link to nothing goes on to the read instead of passing for absent.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return numbers;
    numbers.file = path;
    const FileRead read = read_bounded_file(path, default_read_limit);
    if (!read.bytes) {
        problems.push_back(file_problem(path, "cannot read: " + read.problem));
        return numbers;
    }
    auto lines = tokenize(*read.bytes, path);
    if (!lines.ok()) {
        problems.push_back(lines.problem());
        return numbers;
    }
    const long most = long(picture_bank_data_offset / 2);
    std::map<int, const std::string*> given;  // number -> the file given it
    for (const TokenLine& line : lines.value()) {
        const Token& name = line.tokens[0];
        if (line.tokens.size() != 2 || !parse_number(line.tokens[1].text)) {
            // Points at the second token, or just past the name when it stands alone: "gull.png"
            // at column 1 gives column 9.
            const int column =
                line.tokens.size() > 1 ? line.tokens[1].column : name.column + int(name.text.size());
            problems.push_back(source_problem(path, line.number, column,
                                              "a line here is a picture's file name and its number, as "
                                              "\"gull.png 3\""));
            continue;
        }
        const Token& number = line.tokens[1];
        const long n = *parse_number(number.text);
        if (n < 1 || n > most) {
            problems.push_back(
                source_problem(path, line.number, number.column,
                               "picture numbers are 1 to 128, not " + quote_input(number.text)));
            continue;
        }
        if (const auto twice = numbers.by_name.find(name.text); twice != numbers.by_name.end()) {
            problems.push_back(source_problem(
                path, line.number, name.column,
                name.text + " is given a number on line " + std::to_string(twice->second.line) + " already"));
            continue;
        }
        if (const auto taken = given.find(int(n)); taken != given.end()) {
            problems.push_back(source_problem(
                path, line.number, number.column,
                "picture " + std::to_string(n) + " is given to " + *taken->second + " on line " +
                    std::to_string(numbers.by_name.at(*taken->second).line) + " already"));
            continue;
        }
        // Name and number have both been checked by now, so the insertion cannot meet an existing
        // entry.
        const auto [entry, fresh] = numbers.by_name.emplace(
            name.text, DeclaredNumber{int(n), line.number, name.column, number.column});
        (void)fresh;
        // Keeps the address of the key inside by_name, so it relies on keys staying put as entries
        // are added.
        given[int(n)] = &entry->first;
    }
    return numbers;
}

}  // namespace morvantis::kit
