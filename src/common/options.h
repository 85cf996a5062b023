#pragma once
// Command lines read against a table of options. One table says how each option is written, what its
// value may be and what the help says about it, so that the help cannot list an option the parser does
// not take, nor the other way round. Both programs read theirs with it; where their habits differ (an
// empty value, a repeated option, a word starting with '-') the Conventions say which way.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace morvantis::options {

enum class Kind {
    flag,    // no value
    text,    // any value
    number,  // a whole number from low to high
    choice,  // one of the words
};

struct Option {
    std::string_view name = {};  // with its dashes: "--scale"
    Kind kind = Kind::flag;
    std::string_view value_name = {};  // what the help and the usage line call the value: "N", "FILE"
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    std::vector<std::string_view> words = {};
    // One line of help per line of this text; the help indents the second and later lines under the
    // first. An option without help shares one line of the help with those that follow it.
    std::string_view help = {};
    std::string_view alias = {};  // another way to write it, matched as a whole word: "-h"
    bool required = false;
    // What a bad value is told, after the option's name: "takes a chapter number 0-9". Empty: the
    // kind's own words ("needs a whole number from 1 to 16", "is 4:3 or square").
    std::string_view expects = {};
    // A number may be given as a name instead (is_name_value), taken as it is for the caller to look up.
    bool or_name = false;
};

struct Value {
    std::string_view text;     // as given
    std::uint32_t number = 0;  // a number's value
    std::size_t word = 0;      // a choice: which of its words
};

struct Given {
    std::size_t option;  // its place in the table
    Value value;
};

struct Parsed {
    std::vector<Given> given;  // in the order given; a repeated option is there each time
    std::vector<std::string_view> arguments;
    std::string_view stop_word;  // the stop word that ended the reading, empty when none did
};

enum class Problem {
    unknown_option,       // or one the caller does not take here
    unexpected_argument,  // more arguments than the conventions allow
    needs_value,          // missing, or empty where empty values are not taken
    takes_no_value,       // a flag with "=value"
    bad_value,            // a number out of its range or not a number, a word not among the choices
    given_twice,
    missing,  // a required option
};

struct Error {
    Problem problem;
    std::string option;   // as written, or the argument for unexpected_argument
    std::string message;  // the complaint: "--scale needs a value", "unknown option \"--x\""
};

struct Conventions {
    // Every word starting with '-' is an option (so "-" and "-x" are unknown ones). Otherwise only a
    // word starting with "--" and a name after it is, and the rest are arguments.
    bool any_dash_word_is_an_option = true;
    // One argument more is refused as soon as it is read.
    std::size_t most_arguments = std::size_t(-1);
    // An empty value ("--data=", "--data ''") is a value rather than a missing one.
    bool empty_values = false;
    // A flag's "=value" is ignored rather than refused.
    bool flag_values_ignored = false;
    // A repeated option replaces the earlier one rather than being refused.
    bool repeats = true;
    // A number may have leading zeros ("05").
    bool leading_zeros = true;
    // An unknown option is read as one with a value, so one at the end is told it needs a value.
    bool unknown_options_take_values = false;
    // Each value is checked when it is read; otherwise check() does it, once the caller has checked
    // what it wants to check first.
    bool values_checked_as_read = true;
    // Words that end the reading where an option could stand (not where a value is expected).
    std::vector<std::string_view> stop_words = {};
};

// A value that or_name takes as a name: it begins with a letter or _.
bool is_name_value(std::string_view text);

// Which options of the table are taken here; empty: all of them. The others are still read the way
// the table writes them (a flag takes no value) and then refused as unknown.
using Taken = std::function<bool(const Option&)>;

std::variant<Parsed, Error> parse(std::span<const std::string_view> words, std::span<const Option> table,
                                  const Conventions& conventions = {}, const Taken& taken = {});

// The required options, then every value, for a Parsed read without values_checked_as_read. Fills in
// the numbers and the choices' words.
std::optional<Error> check(Parsed& parsed, std::span<const Option> table, const Conventions& conventions,
                           const Taken& taken = {});

// The help: one line per option (its name, its value's name, its help from `column` on), continuation
// lines indented to `column`, options without help joined on one line.
std::string help(std::span<const Option> table, std::size_t column, const Taken& taken = {});

}  // namespace morvantis::options
