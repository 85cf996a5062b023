/*
 * Converts window choices between settings text and WindowOptions, with the rows of
 * player_options() deciding which names exist and what values they take. Loading reads the file
 * under a size limit and passes its text to a line parser, which works on a copy of the starting
 * options and sends `key` lines to the remap list and other lines to the table. Saving walks the
 * same rows and list the other way, so both directions must agree on spelling: a word written that
 * the parser refuses comes back as a warning and a lost choice.
 */
#include "host/window_settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "common/read_file.h"
#include "common/replace_file.h"
#include "common/text_case.h"
#include "host/pc_keyboard.h"
#include "host/player_options.h"

namespace morvantis::host {

namespace {

// The bound, 65536 bytes, that load_window_settings gives the bounded reader; a file the reader
// refuses leaves the starting options as they were.
constexpr std::size_t settings_limit = 64 * 1024;

// A carriage return is dropped only at the end, so that a file with CR LF line ends reads like one
// with plain line feeds.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

std::optional<bool> switch_value(std::string_view value) {
    if (value == "on") return true;
    if (value == "off") return false;
    return std::nullopt;
}

// The whole text must be the number: "80" gives 80, while "80%", "+80", " 80" and an empty value
// give nothing, as does a number outside low to high, both ends included.
std::optional<int> number_value(std::string_view value, int low, int high) {
    int n = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (error != std::errc() || end != value.data() + value.size() || n < low || n > high)
        return std::nullopt;
    return n;
}

// Sets the choice `name` from `value`; false when the name is unknown or the value bad.
struct HostKeyName {
    std::string_view name;
    KeyPosition position;
};

// Read in both directions: names match in any case when a line is parsed, and the spelling here is
// the one written back.
constexpr HostKeyName host_key_names[] = {
    {"Space", KeyPosition::space},
    {"Tab", KeyPosition::tab},
    {"Enter", KeyPosition::enter},
    {"Esc", KeyPosition::escape},
    {"Backspace", KeyPosition::backspace},
    {"Insert", KeyPosition::insert},
    {"Delete", KeyPosition::delete_key},
    {"Home", KeyPosition::home},
    {"End", KeyPosition::end},
    {"PgUp", KeyPosition::page_up},
    {"PgDn", KeyPosition::page_down},
    {"Up", KeyPosition::up},
    {"Down", KeyPosition::down},
    {"Left", KeyPosition::left},
    {"Right", KeyPosition::right},
};

// Letters, the digits 1 to 9 and F1 to F12 are found by their distance from the first of their
// run, so "c" is KeyPosition::a plus 2; this needs each run to be consecutive in KeyPosition. Zero
// is matched apart, as it does not come before digit_1 in that reckoning.
std::optional<KeyPosition> host_key_named(std::string_view name) {
    if (name.size() == 1) {
        const char c = char(std::tolower(static_cast<unsigned char>(name[0])));
        if (c >= 'a' && c <= 'z') return KeyPosition(std::uint16_t(int(KeyPosition::a) + (c - 'a')));
        if (c >= '1' && c <= '9') return KeyPosition(std::uint16_t(int(KeyPosition::digit_1) + (c - '1')));
        if (c == '0') return KeyPosition::digit_0;
    }
    if ((name.size() == 2 || name.size() == 3) && (name[0] == 'F' || name[0] == 'f')) {
        // "F12" gives f1 plus 11; "F13" is out of range and falls through to the table, which has
        // no such name.
        const std::optional<int> n = number_value(name.substr(1), 1, 12);
        if (n) return KeyPosition(std::uint16_t(int(KeyPosition::f1) + *n - 1));
    }
    for (const HostKeyName& key : host_key_names)
        if (same_ignoring_case(key.name, name)) return key.position;
    return std::nullopt;
}

// The inverse of host_key_named, using the same runs and table. A position outside them gives "?",
// which host_key_named does not accept.
std::string host_key_name(KeyPosition position) {
    const int p = int(position);
    if (p >= int(KeyPosition::a) && p <= int(KeyPosition::z))
        return std::string(1, char('a' + p - int(KeyPosition::a)));
    if (p >= int(KeyPosition::digit_1) && p <= int(KeyPosition::digit_9))
        return std::string(1, char('1' + p - int(KeyPosition::digit_1)));
    if (position == KeyPosition::digit_0) return "0";
    if (p >= int(KeyPosition::f1) && p <= int(KeyPosition::f12))
        return "F" + std::to_string(p - int(KeyPosition::f1) + 1);
    for (const HostKeyName& key : host_key_names)
        if (key.position == position) return std::string(key.name);
    return "?";
}

// Key names are tried before single characters. The character must lie from 0x21 to 0x7E, which
// keeps out the space, control codes and bytes beyond ASCII, and it becomes a one-byte key.
std::optional<KeyBytes> pc_key_value(std::string_view value) {
    if (const PcKey* key = pc_key_named(value)) return key->bytes();
    if (value.size() == 1 && value[0] > ' ' && value[0] < 0x7F)
        return KeyBytes{{std::uint8_t(value[0]), 0}, 1};
    return std::nullopt;
}

// Two bytes mean an extended key, looked up by its second byte. Bytes with no named key are
// written as the character in the first byte, the form pc_key_value takes for a single character.
std::string pc_key_text(const KeyBytes& bytes) {
    const bool extended = bytes.count == 2;
    if (const PcKey* key = pc_key_giving(extended, extended ? bytes.bytes[1] : bytes.bytes[0]))
        return std::string(key->name);
    return std::string(1, char(bytes.bytes[0]));
}

// Both sides must be understood before the list is touched, so a bad line leaves an earlier remap
// of that key standing. A good one replaces it, which keeps at most one remap for the key.
bool set_key(WindowOptions& options, std::string_view name, std::string_view value) {
    const std::optional<KeyPosition> from = host_key_named(trimmed(name));
    const std::optional<KeyBytes> to = pc_key_value(value);
    if (!from || !to) return false;
    std::erase_if(options.keys, [&](const KeyRemap& r) { return r.from == *from; });
    options.keys.push_back(KeyRemap{*from, *to});
    return true;
}

// Expects name and value already trimmed. A row's setter is called only once the value has been
// accepted, so a refused line changes nothing. Names and words are compared with their case.
bool set_choice(WindowOptions& options, std::string_view name, std::string_view value) {
    if (name.starts_with("key ") || name.starts_with("key\t")) return set_key(options, name.substr(4), value);
    for (const PlayerOption& row : player_options()) {
        if (row.settings_key.empty() || row.settings_key != name) continue;
        const options::Option& o = row.option;
        switch (o.kind) {
            case options::Kind::flag: {
                const std::optional<bool> on = switch_value(value);
                if (on) row.set(options, *on ? 1 : 0, {});
                return on.has_value();
            }
            case options::Kind::number: {
                // A row may set its own upper bound for the settings file; zero there means that
                // the option's own bound holds.
                const int high = int(row.settings_high != 0 ? row.settings_high : o.high);
                const std::optional<int> n = number_value(value, int(o.low), high);
                if (n) row.set(options, std::uint32_t(*n), {});
                return n.has_value();
            }
            case options::Kind::choice: {
                // The option is stored as the position of its word: the third word in the list
                // sets 2, and window_settings_text uses that number as the index to get the word
                // back.
                const auto word = std::find(o.words.begin(), o.words.end(), value);
                if (word != o.words.end()) row.set(options, std::uint32_t(word - o.words.begin()), {});
                return word != o.words.end();
            }
            case options::Kind::text:
                return false;
        }
    }
    return false;
}

const char* on_off(bool on) {
    return on ? "on" : "off";
}

}  // namespace

WindowOptions read_window_settings(std::string_view text, const WindowOptions& start,
                                   std::vector<std::string>& warnings) {
    WindowOptions options = start;
    // Counts blank and comment lines too, so that a warning gives the line number an editor shows.
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++number;
        // The comment is cut off before the line is split, so an '=' inside a comment does not
        // count.
        line = trimmed(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        // Only the first '=' divides the line, so "key F1 = =" makes F1 type an equals sign.
        const std::size_t equals = line.find('=');
        const bool read =
            equals != std::string_view::npos &&
            set_choice(options, trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1)));
        if (!read) warnings.push_back("line " + std::to_string(number) + " ignored: " + std::string(line));
    }
    return options;
}

std::string window_settings_text(const WindowOptions& options) {
    std::string text =
        "# The window's settings, as the player last left them; the command line overrides\n"
        "# them for a run.\n";
    std::vector<const PlayerOption*> kept;
    for (const PlayerOption& row : player_options())
        if (!row.settings_key.empty()) kept.push_back(&row);
    // The file's order comes from settings_line, not from the order of the option table.
    std::sort(kept.begin(), kept.end(), [](const PlayerOption* a, const PlayerOption* b) {
        return a->settings_line < b->settings_line;
    });
    for (const PlayerOption* row : kept) {
        const std::uint32_t value = row->get(options);
        text += std::string(row->settings_key) + " = ";
        if (row->option.kind == options::Kind::flag)
            text += on_off(value != 0);
        else if (row->option.kind == options::Kind::choice)
            text += row->option.words[value];
        else
            text += std::to_string(value);
        text += "\n";
    }
    for (const KeyRemap& remap : options.keys)
        text += "key " + host_key_name(remap.from) + " = " + pc_key_text(remap.to) + "\n";
    return text;
}

WindowOptions load_window_settings(const std::string& path, const WindowOptions& start,
                                   std::vector<std::string>& warnings) {
    if (!std::filesystem::exists(path)) return start;
    const FileRead read = read_bounded_file(path, settings_limit);
    // An unreadable file is treated as no settings at all, but with a warning, unlike a missing
    // one.
    if (!read.bytes) {
        warnings.push_back("not read: " + read.problem);
        return start;
    }
    return read_window_settings(*read.bytes, start, warnings);
}

bool save_window_settings(const std::string& path, const WindowOptions& options, std::string& error) {
    std::error_code failed;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), failed);
    if (failed) {
        error = failed.message();
        return false;
    }
    // The text goes to a ReplacementFile, and commit is reached only when the write has succeeded.
    ReplacementFile file;
    if (!file.open(path, error)) return false;
    const std::string text = window_settings_text(options);
    return file.write(text.data(), text.size()) && file.commit(error);
}

}  // namespace morvantis::host
