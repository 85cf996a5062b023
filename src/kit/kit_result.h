#pragma once
// How the kit reports a problem with an input: the file, where in it (a line and column of a source,
// or a byte offset of a data file), and what is wrong. Errors are values: every reader and compiler
// returns a Result, and the command line prints the problem as it stands.
#include <optional>
#include <string>
#include <utility>

namespace morvantis::kit {

struct Problem {
    std::string file;
    int line = 0;           // 1-based line of a source; 0 when the problem has no line
    int column = 0;         // 1-based column in characters (UTF-8 code points)
    long byte_offset = -1;  // offset in a data file; -1 when the problem has none
    std::string text;

    // "file:line:column: text", "file: byte N: text" or "file: text".
    std::string describe() const;
    // The same without the file: "line:column: text", "byte N: text" or "text".
    std::string detail() const;
};

Problem source_problem(std::string file, int line, int column, std::string text);
Problem byte_problem(std::string file, long byte_offset, std::string text);
Problem file_problem(std::string file, std::string text);

template <typename T>
class Result {
  public:
    Result(T value) : value_(std::move(value)) {}
    Result(Problem problem) : problem_(std::move(problem)) {}

    bool ok() const { return value_.has_value(); }
    const T& value() const& { return *value_; }
    T& value() & { return *value_; }
    T&& value() && { return std::move(*value_); }
    const Problem& problem() const { return problem_; }

  private:
    std::optional<T> value_;
    Problem problem_;
};

}  // namespace morvantis::kit
