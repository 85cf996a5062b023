#pragma once
// Runs the real program headless on a data directory with a key script, and reads back what it wrote:
// the state JSON (through a minimal reader of its own), the raw screen and the speaker log.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/test_rig.h"

namespace morvantis::testing {

struct RunResult {
    int exit_status = -1;
    std::string out;  // standard output
    std::string err;  // standard error
    std::string json;
    std::vector<std::uint8_t> screen;  // 640 x 200 colour numbers
    std::string speaker_log;

    // The colour of screen pixel (x, y).
    int pixel(int x, int y) const;
    // The colour of every pixel of a rectangle of screen pixels, or -1 when they differ.
    int area_colour(int x, int y, int width, int height) const;
    // True when any pixel of text cell (row, column), 16 x 8 pixels, is not colour 0.
    bool cell_has_ink(int row, int column) const;
};

// Runs MORVANTIS_BINARY --headless --data DATA --keys (the script) with --state-json, --screen-raw and
// --speaker-log into a scratch directory of its own, plus `extra` options.
RunResult run_headless(const TempDir& data, const std::string& keys,
                       const std::vector<std::string>& extra = {});
// Runs the program with exactly these arguments; standard input from `input`. `environment` is a shell
// command that runs it, such as "env -u DISPLAY".
RunResult run_program(const std::vector<std::string>& arguments, const std::string& input = "",
                      const std::string& environment = "");

// A minimal reader of the state JSON's shape: objects, arrays, numbers and plain strings.
namespace json {
// The text of the value of `key` in the object `object` (its own members, not nested ones).
std::string member(const std::string& object, const std::string& key);
long number(const std::string& object, const std::string& key);
// The elements of an array value, as texts.
std::vector<std::string> elements(const std::string& array);
std::vector<long> numbers(const std::string& array);
std::vector<std::string> strings(const std::string& array);
// The keys of an object, in order.
std::vector<std::string> keys(const std::string& object);
}  // namespace json

// Key scripts that walk the pointer by cursor keys, one cell per key, from where it last was.
class Walk {
  public:
    Walk& to(int row, int column);
    // Walk to the cell, then Enter; the comment goes on the script's line.
    Walk& pick(int row, int column, const std::string& comment = "");
    Walk& keys(const std::string& tokens);
    const std::string& script() const { return script_; }

  private:
    int row_ = 1;
    int column_ = 1;
    std::string script_;
};

}  // namespace morvantis::testing
