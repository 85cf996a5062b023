/*
 * Reads a command line against a table of options and writes the help from the same table. parse()
 * walks the words once, records each option by its index in the table and can check its value on
 * the spot; with that check deferred, check() must follow, with the same table, to fill in the
 * numbers and choices. Arguments and values stay views into the caller's words, so those
 * characters must outlive the Parsed. The first problem met ends the reading.
 */
#include "common/options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <utility>

#include "common/quote_input.h"

namespace morvantis::options {

namespace {

std::string quoted(std::string_view text) {
    return "\"" + quote_input(text) + "\"";
}

Error error(Problem problem, std::string_view option, std::string message) {
    return Error{problem, std::string(option), std::move(message)};
}

// "4:3 or square", "a, b or c".
std::string listed(const std::vector<std::string_view>& words) {
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) text += i + 1 == words.size() ? " or " : ", ";
        text += words[i];
    }
    return text;
}

std::optional<std::uint32_t> whole_number(std::string_view text, const Option& option,
                                          const Conventions& conventions) {
    // Without leading zeros "05" is refused, but the single digit "0" still passes on to the range
    // check.
    if (text.empty() || (!conventions.leading_zeros && text.size() > 1 && text[0] == '0'))
        return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    // from_chars stops at the first character that is no digit, so "12x" fails on `end`; it takes
    // no sign for an unsigned value, and 4294967296 fails as out of range for 32 bits.
    if (failure != std::errc{} || end != text.data() + text.size() || value < option.low ||
        value > option.high)
        return std::nullopt;
    return value;
}

// Fills in the number or the choice's index and returns nothing when the value fits. A flag or
// free text has nothing to check.
std::optional<Error> check_value(Value& value, const Option& option, const Conventions& conventions) {
    std::string expects(option.expects);
    if (option.kind == Kind::number) {
        // A name is accepted with `number` left at 0, so the caller must tell by the text which it
        // was given.
        if (option.or_name && is_name_value(value.text)) return std::nullopt;
        if (const auto n = whole_number(value.text, option, conventions)) {
            value.number = *n;
            return std::nullopt;
        }
        if (expects.empty())
            expects = "needs a whole number from " + std::to_string(option.low) + " to " +
                      std::to_string(option.high);
    } else if (option.kind == Kind::choice) {
        const auto word = std::find(option.words.begin(), option.words.end(), value.text);
        if (word != option.words.end()) {
            value.word = std::size_t(word - option.words.begin());
            return std::nullopt;
        }
        if (expects.empty()) expects = "is " + listed(option.words);
    } else {
        return std::nullopt;
    }
    return error(Problem::bad_value, option.name,
                 std::string(option.name) + " " + expects + ", not " + quoted(value.text));
}

}  // namespace

bool is_name_value(std::string_view text) {
    // The cast matters: isalpha is undefined for a negative char, which a byte above 0x7F can be.
    return !text.empty() && (std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_');
}

namespace {

std::optional<Error> missing_required(const Parsed& parsed, std::span<const Option> table,
                                      const Taken& taken) {
    for (std::size_t o = 0; o < table.size(); ++o) {
        if (table[o].required && (!taken || taken(table[o])) &&
            std::none_of(parsed.given.begin(), parsed.given.end(),
                         [&](const Given& g) { return g.option == o; }))
            return error(Problem::missing, table[o].name, std::string(table[o].name) + " is required");
    }
    return std::nullopt;
}

bool is_option_word(std::string_view word, const Conventions& conventions) {
    // The size test leaves a bare "--" as an argument under the narrower convention.
    return conventions.any_dash_word_is_an_option ? word.starts_with("-")
                                                  : word.size() > 2 && word.starts_with("--");
}

}  // namespace

std::variant<Parsed, Error> parse(std::span<const std::string_view> words, std::span<const Option> table,
                                  const Conventions& conventions, const Taken& taken) {
    Parsed parsed;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = words[i];
        // Tested only at the head of the loop, so a stop word taken as an option's value does not
        // end the reading. Returning here also bypasses the check for required options.
        if (std::find(conventions.stop_words.begin(), conventions.stop_words.end(), word) !=
            conventions.stop_words.end()) {
            parsed.stop_word = word;
            return parsed;
        }
        if (!is_option_word(word, conventions)) {
            if (parsed.arguments.size() == conventions.most_arguments)
                return error(Problem::unexpected_argument, word, "unexpected argument " + quoted(word));
            parsed.arguments.push_back(word);
            continue;
        }

        std::string_view name = word;
        std::optional<std::string_view> attached;  // the value of "--option=value"
        if (word.starts_with("--")) {
            // Only the first '=' splits the word: "--data=a=b" is "--data" with the value "a=b".
            if (const std::size_t equals = word.find('='); equals != std::string_view::npos) {
                attached = word.substr(equals + 1);
                name = word.substr(0, equals);
            }
        }
        // The alias is compared with the whole word, so an alias with "=value" attached does not
        // match.
        const auto entry = std::find_if(table.begin(), table.end(), [&](const Option& o) {
            return o.name == name || (!o.alias.empty() && o.alias == word);
        });
        const bool known = entry != table.end();
        if (!known && !conventions.unknown_options_take_values)
            return error(Problem::unknown_option, name, "unknown option " + quoted(name));

        Value value;
        if (known && entry->kind == Kind::flag) {
            if (attached && !conventions.flag_values_ignored)
                return error(Problem::takes_no_value, name, std::string(name) + " takes no value");
        } else {
            if (attached) {
                value.text = *attached;
            } else if (i + 1 < words.size()) {
                // The next word is the value whatever it looks like, even "--scale"; advancing `i`
                // keeps the loop from reading it again as an option.
                value.text = words[++i];
            } else if (!known) {
                return error(Problem::unknown_option, name, "unknown option " + quoted(name));
            } else {
                return error(Problem::needs_value, name, std::string(name) + " needs a value");
            }
            if (value.text.empty() && !conventions.empty_values)
                return error(Problem::needs_value, name, std::string(name) + " needs a value");
        }
        // `known` is tested first because `entry` is table.end() for an unknown option and must
        // not be dereferenced. Past this point it is a valid place in the table.
        if (!known || (taken && !taken(*entry)))
            return error(Problem::unknown_option, name, "unknown option " + quoted(name));

        const std::size_t index = std::size_t(entry - table.begin());
        if (!conventions.repeats && std::any_of(parsed.given.begin(), parsed.given.end(),
                                                [&](const Given& g) { return g.option == index; }))
            return error(Problem::given_twice, name, std::string(name) + " is given twice");
        // Checked before it is stored, because check_value() writes the number or the choice's
        // index into this copy.
        if (conventions.values_checked_as_read)
            if (auto problem = check_value(value, *entry, conventions)) return *problem;
        parsed.given.push_back(Given{index, value});
    }
    if (conventions.values_checked_as_read)
        if (auto problem = missing_required(parsed, table, taken)) return *problem;
    return parsed;
}

// Stops at the first bad value; the values before it in `given` are already filled in.
std::optional<Error> check(Parsed& parsed, std::span<const Option> table, const Conventions& conventions,
                           const Taken& taken) {
    if (auto problem = missing_required(parsed, table, taken)) return problem;
    for (Given& g : parsed.given)
        if (auto problem = check_value(g.value, table[g.option], conventions)) return problem;
    return std::nullopt;
}

std::string help(std::span<const Option> table, std::size_t column, const Taken& taken) {
    std::string text;
    bool joining = false;  // the last line lists options without help and is not ended yet
    for (const Option& option : table) {
        if (taken && !taken(option)) continue;
        std::string written(option.name);
        if (!option.value_name.empty()) written += " " + std::string(option.value_name);
        if (option.help.empty()) {
            text += (joining ? ", " : "  ") + written;
            joining = true;
            continue;
        }
        if (joining) text += "\n";
        joining = false;
        std::string line = "  " + written;
        // Two blanks at least separate name and help: with `column` 20, an 18-character line still
        // fits and a 19-character one is broken.
        if (line.size() + 2 > column) {  // a long name has its help start on the next line
            text += line + "\n";
            line.clear();
        }
        line.resize(column, ' ');
        std::string_view rest = option.help;
        std::size_t end;
        // Each pass writes one help line; afterwards `line` holds only the indentation, with which
        // the next line starts, as does the last one, written after the loop.
        while ((end = rest.find('\n')) != std::string_view::npos) {
            text += line + std::string(rest.substr(0, end)) + "\n";
            line.assign(column, ' ');
            rest = rest.substr(end + 1);
        }
        text += line + std::string(rest) + "\n";
    }
    if (joining) text += "\n";
    return text;
}

}  // namespace morvantis::options
