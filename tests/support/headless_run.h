#pragma once
// Runs the real program headless on a data directory with a key script, and reads back what it wrote:
// the state JSON (through a strict JSON parser), the raw screen and the speaker log.
#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/test_rig.h"

namespace morvantis::testing {

// A parsed state JSON; its objects keep their members in the order the program wrote them.
using Json = nlohmann::ordered_json;

struct RunResult {
    int exit_status = -1;
    std::string out;                   // standard output
    std::string err;                   // standard error
    std::string json;                  // the state JSON as written
    std::vector<std::uint8_t> screen;  // 640 x 200 colour numbers
    std::string speaker_log;

    // `json` through parse_state.
    Json state() const;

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

// Reads a state JSON as strictly as the format allows: it must be one JSON object and nothing else, with
// no key twice in any object. Anything else (a missing comma, a bad escape, text after the object)
// throws, and so fails the test that reads it.
Json parse_state(const std::string& text);
// The keys of an object, in order; throws for anything but an object.
std::vector<std::string> keys_of(const Json& object);
// The value of an integer; throws for anything else (a fraction, a string, an array).
long integer(const Json& value);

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
