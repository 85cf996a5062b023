/*
 * Builds the kit's problem values and turns them into text. The three makers fill only the
 * position their kind of input has, and the two printers choose the format from the fields that
 * are set.
 */
#include "kit/kit_result.h"

#include "common/quote_input.h"

namespace morvantis::kit {

std::string Problem::describe() const {
    const std::string shown = quote_input(file, quoted_path_chars);
    if (line > 0) return shown + ":" + detail();
    return shown + ": " + detail();
}

std::string Problem::detail() const {
    // A line takes precedence over a byte offset.
    if (line > 0) return std::to_string(line) + ":" + std::to_string(column) + ": " + text;
    if (byte_offset >= 0) return "byte " + std::to_string(byte_offset) + ": " + text;
    return text;
}

Problem source_problem(std::string file, int line, int column, std::string text) {
    return Problem{std::move(file), line, column, -1, std::move(text)};
}

Problem byte_problem(std::string file, long byte_offset, std::string text) {
    return Problem{std::move(file), 0, 0, byte_offset, std::move(text)};
}

Problem file_problem(std::string file, std::string text) {
    return Problem{std::move(file), 0, 0, -1, std::move(text)};
}

}  // namespace morvantis::kit
