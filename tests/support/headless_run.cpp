/*
 * Starts the program as a child process through the shell and collects what it leaves in files.
 * run_headless writes the key script to a scratch file, lets run_program launch the binary with
 * output paths in that same directory, and loads the outputs into the RunResult before the
 * directory is deleted. The checks on RunResult work on that copy, and the JSON is parsed when
 * state() is called, not before. Walk builds the text of a key script and remembers the cell it
 * has reached, so successive targets become relative moves.
 */
#include "support/headless_run.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <stdexcept>

namespace morvantis::testing {

namespace {

// A single quote cannot be escaped inside single quotes, so each one closes the string, adds an
// escaped quote and opens a new string: it's becomes 'it'\''s'. The shell passes the rest through
// unchanged.
std::string quoted(const std::string& s) {
    std::string out = "'";
    for (const char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

#ifdef MORVANTIS_BINARY
constexpr const char* binary = MORVANTIS_BINARY;
#else
constexpr const char* binary = "morvantis";
#endif

}  // namespace

int RunResult::pixel(int x, int y) const {
    // Row by row, one byte a pixel: (2, 1) is index 642. An index past the end gives -1, so an
    // empty screen can be asked without reading out of bounds.
    const std::size_t i = std::size_t(y) * 640 + std::size_t(x);
    return i < screen.size() ? screen[i] : -1;
}

int RunResult::area_colour(int x, int y, int width, int height) const {
    const int first = pixel(x, y);
    for (int j = y; j < y + height; ++j)
        for (int i = x; i < x + width; ++i)
            if (pixel(i, j) != first) return -1;
    return first;
}

bool RunResult::cell_has_ink(int row, int column) const {
    // Cell (2, 3) covers pixel rows 16 to 23 and pixel columns 48 to 63.
    for (int j = 8 * row; j < 8 * row + 8; ++j)
        for (int i = 16 * column; i < 16 * column + 16; ++i)
            if (pixel(i, j) != 0) return true;
    return false;
}

RunResult run_program(const std::vector<std::string>& arguments, const std::string& input,
                      const std::string& environment) {
    TempDir scratch;
    // The unnamed stream closes at the end of this statement, so the input is in the file before
    // the shell opens it.
    std::ofstream(scratch.file("stdin"), std::ios::binary) << input;
    // The environment prefix stays unquoted because the shell has to split it into a command and
    // its options.
    std::string command = environment.empty() ? quoted(binary) : environment + " " + quoted(binary);
    for (const std::string& a : arguments) command += " " + quoted(a);
    command += " <" + quoted(scratch.file("stdin")) + " >" + quoted(scratch.file("stdout")) + " 2>" +
               quoted(scratch.file("stderr"));
    const int status = std::system(command.c_str());
    RunResult r;
    // system returns a wait status, not an exit code. A child that did not exit normally gives -1;
    // a binary the shell cannot find gives 127, the shell's own code.
    r.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = read_text_file(scratch.file("stdout"));
    r.err = read_text_file(scratch.file("stderr"));
    return r;
}

RunResult run_headless(const TempDir& data, const std::string& keys, const std::vector<std::string>& extra) {
    TempDir scratch;
    std::ofstream(scratch.file("keys"), std::ios::binary) << keys;
    std::vector<std::string> arguments = {"--headless",
                                          "--data",
                                          data.path().string(),
                                          "--keys",
                                          scratch.file("keys"),
                                          "--state-json",
                                          scratch.file("state.json"),
                                          "--screen-raw",
                                          scratch.file("screen.raw"),
                                          "--speaker-log",
                                          scratch.file("speaker.log")};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    RunResult r = run_program(arguments);
    // An output that cannot be read comes back as an empty string, so a run that stops early
    // leaves these members empty and state() then throws.
    r.json = read_text_file(scratch.file("state.json"));
    const std::string raw = read_text_file(scratch.file("screen.raw"));
    r.screen.assign(raw.begin(), raw.end());
    r.speaker_log = read_text_file(scratch.file("speaker.log"));
    return r;
}

Json RunResult::state() const {
    return parse_state(json);
}

Json parse_state(const std::string& text) {
    // The keys met so far in each object open at this point of the text, the innermost last. The parser
    // itself keeps one of two equal keys and says nothing.
    std::vector<std::set<std::string>> open_objects;
    // Each object gets its own set, dropped at its end, so {"a":{"b":1},"b":2} passes while a
    // second "a" beside the first throws. Returning true tells the parser to keep the value.
    const auto no_key_twice = [&open_objects](int, Json::parse_event_t event, Json& parsed) {
        if (event == Json::parse_event_t::object_start) {
            open_objects.emplace_back();
        } else if (event == Json::parse_event_t::object_end) {
            open_objects.pop_back();
        } else if (event == Json::parse_event_t::key &&
                   !open_objects.back().insert(parsed.get<std::string>()).second) {
            throw std::runtime_error("the key " + parsed.dump() + " appears twice in one object");
        }
        return true;
    };
    Json state = Json::parse(text, no_key_twice);
    if (!state.is_object()) throw std::runtime_error("the state JSON is not an object: " + text);
    return state;
}

std::vector<std::string> keys_of(const Json& object) {
    if (!object.is_object()) throw std::runtime_error("not an object: " + object.dump());
    std::vector<std::string> out;
    for (const auto& member : object.items()) out.push_back(member.key());
    return out;
}

long integer(const Json& value) {
    // The type counts, not the value: 3.0 is parsed as a floating-point number and refused.
    if (!value.is_number_integer()) throw std::runtime_error("not an integer: " + value.dump());
    return value.get<long>();
}

Walk& Walk::to(int row, int column) {
    // Rows go first, then columns: from (1, 1) to (3, 2) this adds "Down Down Right ". No newline
    // is added, so the moves share a line with whatever follows.
    for (; row_ < row; ++row_) script_ += "Down ";
    for (; row_ > row; --row_) script_ += "Up ";
    for (; column_ < column; ++column_) script_ += "Right ";
    for (; column_ > column; --column_) script_ += "Left ";
    return *this;
}

Walk& Walk::pick(int row, int column, const std::string& comment) {
    to(row, column);
    script_ += "Enter";
    if (!comment.empty()) script_ += "  # " + comment;
    script_ += '\n';
    return *this;
}

Walk& Walk::keys(const std::string& tokens) {
    // The remembered cell does not change here, so the next to() counts from where the last one
    // ended, whatever these tokens do to the pointer.
    script_ += tokens + '\n';
    return *this;
}

}  // namespace morvantis::testing
