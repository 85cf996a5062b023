#include "support/headless_run.h"

#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace morvantis::testing {

namespace {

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
    for (int j = 8 * row; j < 8 * row + 8; ++j)
        for (int i = 16 * column; i < 16 * column + 16; ++i)
            if (pixel(i, j) != 0) return true;
    return false;
}

RunResult run_program(const std::vector<std::string>& arguments, const std::string& input,
                      const std::string& environment) {
    TempDir scratch;
    std::ofstream(scratch.file("stdin"), std::ios::binary) << input;
    std::string command = environment.empty() ? quoted(binary) : environment + " " + quoted(binary);
    for (const std::string& a : arguments) command += " " + quoted(a);
    command += " <" + quoted(scratch.file("stdin")) + " >" + quoted(scratch.file("stdout")) + " 2>" +
               quoted(scratch.file("stderr"));
    const int status = std::system(command.c_str());
    RunResult r;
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
    r.json = read_text_file(scratch.file("state.json"));
    const std::string raw = read_text_file(scratch.file("screen.raw"));
    r.screen.assign(raw.begin(), raw.end());
    r.speaker_log = read_text_file(scratch.file("speaker.log"));
    return r;
}

namespace json {

namespace {

void skip_space(const std::string& s, std::size_t& i) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
}

// The end of the value that starts at i (past white space).
std::size_t value_end(const std::string& s, std::size_t i) {
    if (i >= s.size()) throw std::runtime_error("JSON ends where a value should be");
    if (s[i] == '"') {
        for (++i; i < s.size() && s[i] != '"'; ++i)
            if (s[i] == '\\') ++i;
        return i + 1;
    }
    if (s[i] == '{' || s[i] == '[') {
        int depth = 0;
        for (; i < s.size(); ++i) {
            if (s[i] == '"') {
                i = value_end(s, i) - 1;
            } else if (s[i] == '{' || s[i] == '[') {
                ++depth;
            } else if (s[i] == '}' || s[i] == ']') {
                if (--depth == 0) return i + 1;
            }
        }
        throw std::runtime_error("JSON ends inside an object or array");
    }
    while (i < s.size() && s[i] != ',' && s[i] != '}' && s[i] != ']' &&
           !std::isspace(static_cast<unsigned char>(s[i])))
        ++i;
    return i;
}

// Calls `each` with every element (arrays) or every key and value (objects) of the value at i.
template <typename Each>
void walk(const std::string& s, Each&& each) {
    std::size_t i = 0;
    skip_space(s, i);
    if (i >= s.size() || (s[i] != '{' && s[i] != '['))
        throw std::runtime_error("not an object or array: " + s);
    const bool object = s[i] == '{';
    ++i;
    for (;;) {
        skip_space(s, i);
        if (i < s.size() && (s[i] == '}' || s[i] == ']')) return;
        std::string key;
        if (object) {
            const std::size_t end = value_end(s, i);
            key = s.substr(i + 1, end - i - 2);
            i = end;
            skip_space(s, i);
            if (i >= s.size() || s[i] != ':') throw std::runtime_error("no ':' after key " + key);
            ++i;
            skip_space(s, i);
        }
        const std::size_t end = value_end(s, i);
        each(key, s.substr(i, end - i));
        i = end;
        skip_space(s, i);
        if (i < s.size() && s[i] == ',') ++i;
    }
}

}  // namespace

std::string member(const std::string& object, const std::string& key) {
    std::string found;
    bool seen = false;
    walk(object, [&](const std::string& k, const std::string& v) {
        if (k == key && !seen) {
            found = v;
            seen = true;
        }
    });
    if (!seen) throw std::runtime_error("no member \"" + key + "\"");
    return found;
}

long number(const std::string& object, const std::string& key) {
    return std::stol(member(object, key));
}

std::vector<std::string> elements(const std::string& array) {
    std::vector<std::string> out;
    walk(array, [&](const std::string&, const std::string& v) { out.push_back(v); });
    return out;
}

std::vector<long> numbers(const std::string& array) {
    std::vector<long> out;
    for (const std::string& e : elements(array)) out.push_back(std::stol(e));
    return out;
}

std::vector<std::string> strings(const std::string& array) {
    std::vector<std::string> out;
    for (const std::string& e : elements(array)) {
        if (e.size() < 2 || e.front() != '"') throw std::runtime_error("not a string: " + e);
        out.push_back(e.substr(1, e.size() - 2));
    }
    return out;
}

std::vector<std::string> keys(const std::string& object) {
    std::vector<std::string> out;
    walk(object, [&](const std::string& k, const std::string&) { out.push_back(k); });
    return out;
}

}  // namespace json

Walk& Walk::to(int row, int column) {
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
    script_ += tokens + '\n';
    return *this;
}

}  // namespace morvantis::testing
