/*
 * Turns tunes from source text to event bytes and back. parse_score_source reads words one by one
 * and appends one byte for each event, while read_score_file takes the bytes from a finished file;
 * both hold the result to the same rules on size, on having something that takes time, and on the
 * closing loop. score_set_file makes the file's bytes from a Score, and print_score_source writes
 * text that the parser can read again. An unusual file header travels along in Score::header, so
 * it survives the trip.
 */
#include "kit/score_source.h"

#include <algorithm>

#include "common/quote_input.h"
#include "game/record/music_state.h"
#include "kit/source_tokens.h"

namespace morvantis::kit {

namespace {

// These are the first bytes of ranges: below 0x80 is a length, then come octave, tempo, note and
// pause, 32 values apart, with 0xFF taken out of the pauses as the end. The low five bits carry
// the value. print_score_source relies on this ascending order.
constexpr std::uint8_t event_octave = 0x80;
constexpr std::uint8_t event_tempo = 0xA0;
constexpr std::uint8_t event_note = 0xC0;
constexpr std::uint8_t note_variant_bit = 0x10;
constexpr std::uint8_t event_pause = 0xE0;
constexpr std::uint8_t event_end = 0xFF;
constexpr int highest_octave_code = 8;

// The octave codes in order of the octaves they raise the notes by: none, one, two, three, four.
constexpr std::array<std::uint8_t, 5> octave_codes = {0, 8, 4, 2, 1};

// Two spellings may share a number, as "c#" and "db" are both 2.
struct NoteName {
    std::string_view name;
    std::uint8_t number;  // 1-15
};
// Note 1 is the lowest of an octave; 13-15 begin the next one.
constexpr std::array<NoteName, 20> note_names = {{
    {"c", 1},   {"c#", 2},  {"db", 2}, {"d", 3},   {"d#", 4},   {"eb", 4},  {"e", 5},
    {"f", 6},   {"f#", 7},  {"gb", 7}, {"g", 8},   {"g#", 9},   {"ab", 9},  {"a", 10},
    {"a#", 11}, {"bb", 11}, {"b", 12}, {"c'", 13}, {"c#'", 14}, {"d'", 15},
}};
// Indexed by a note byte's low four bits, with the rest at 0. There is one spelling for each
// number, so a flat comes back as its sharp: "db" is stored as 2 and printed as "c#".
constexpr std::array<std::string_view, 16> printed_notes = {"r", "c",  "c#", "d",  "d#", "e",  "f",   "f#",
                                                            "g", "g#", "a",  "a#", "b",  "c'", "c#'", "d'"};

const Bytes kit_header = bin_header('M');

// Also false for an empty score, so the callers test this before they look at events.back().
bool plays(const Bytes& events) {
    return std::any_of(events.begin(), events.end(),
                       [](std::uint8_t e) { return e >= event_note && e != event_end; });
}

// The star comes off before the name is looked up: "c#*" becomes 0xC0 | 0x10 | 2 = 0xD2. A "*"
// alone leaves an empty name, which matches nothing.
std::optional<std::uint8_t> note_event(std::string_view token) {
    bool variant = false;
    if (!token.empty() && token.back() == '*') {
        variant = true;
        token.remove_suffix(1);
    }
    // Optional because 0 is a real number here, the rest's.
    std::optional<std::uint8_t> number;
    if (token == "r") number = 0;
    for (const NoteName& n : note_names)
        if (n.name == token) number = n.number;
    if (!number) return std::nullopt;
    return std::uint8_t(event_note | (variant ? note_variant_bit : 0) | *number);
}

}  // namespace

Result<Score> parse_score_source(std::string_view source, const std::string& file) {
    auto lines = tokenize(source, file);
    if (!lines.ok()) return lines.problem();
    Score score;
    Token last{"", 1, 1};  // where the score ends, for the problems of the whole score
    for (const TokenLine& line : lines.value()) {
        TokenCursor cursor(line, file);
        while (!cursor.at_end()) {
            const Token& token = cursor.take();
            last = token;
            const std::string& word = token.text;
            // The cursor covers a single line, so a word's number must stand on the same line as
            // the word.
            const auto value = [&](long min, long max, std::string_view what) {
                return cursor.expect_number(min, max, what);
            };
            // Skipped ahead of the header and size checks, so a bar line may stand before the
            // header or after the last byte that fits.
            if (word == "|") continue;
            if (word == "header") {
                if (!score.events.empty() || score.header)
                    return cursor.problem_at(token, "header comes once, before the first event");
                std::array<std::uint8_t, 5> header{};
                for (auto& b : header) {
                    auto v = value(0, 255, "a header byte");
                    if (!v.ok()) return v.problem();
                    b = std::uint8_t(v.value());
                }
                score.header = header;
                continue;
            }
            // Checked before an event is added, so the problem points at the token that would be
            // byte 4609. The closing loop counts too; the header does not.
            if (score.events.size() == music_score_size)
                return cursor.problem_at(token,
                                         "more than 4608 event bytes; the game reads only the first 4608");
            if (word == "tempo" || word == "length" || word == "octave" || word == "octave-code") {
                auto v = word == "tempo"    ? value(0, 31, "a tempo")
                         : word == "length" ? value(0, 127, "a note length")
                         : word == "octave" ? value(0, 4, "an octave")
                                            : value(0, highest_octave_code, "an octave code");
                if (!v.ok()) return v.problem();
                const auto n = std::uint8_t(v.value());
                // A length is its own byte, since 127 leaves the top bit clear. "tempo 20" gives
                // 0xA0 | 20 = 0xB4, and "octave 3" gives 0x80 | octave_codes[3] = 0x82.
                score.events.push_back(word == "tempo"    ? std::uint8_t(event_tempo | n)
                                       : word == "length" ? n
                                       : word == "octave" ? std::uint8_t(event_octave | octave_codes[n])
                                                          : std::uint8_t(event_octave | n));
            } else if (word == "pause") {
                std::uint8_t extra = 0;
                // The number is optional, so the next token is looked at first and left in place
                // when it is not one: in "pause c" the c is still read as a note.
                if (const Token* next = cursor.peek(); next != nullptr && parse_number(next->text)) {
                    // The largest offset is 255 - 224 - 1 = 30, which gives 0xFE; one more would
                    // be the end byte.
                    auto v = value(0, event_end - event_pause - 1, "a pause byte offset");
                    if (!v.ok()) return v.problem();
                    extra = std::uint8_t(v.value());
                }
                score.events.push_back(std::uint8_t(event_pause + extra));
            } else if (word == "loop") {
                score.events.push_back(event_end);
            } else if (const auto note = note_event(word)) {
                score.events.push_back(*note);
            } else {
                return cursor.problem_at(token,
                                         "\"" + quote_input(word) +
                                             "\" is no event: notes c to b, c' c#' d', r, pause, loop, "
                                             "tempo T, length L, octave O");
            }
        }
    }
    if (!plays(score.events))
        return source_problem(file, last.line, last.column,
                              "the score has no note, rest or pause: it would never take time");
    if (score.events.back() != event_end)
        return source_problem(file, last.line, last.column,
                              "the score must end with loop, not " + quote_input(last.text));
    return score;
}

Bytes score_set_file(const Score& score) {
    Bytes out = score_file(score.events);
    // Overwrites the first five bytes that score_file produced; the events behind them stay as
    // they are.
    if (score.header) std::copy(score.header->begin(), score.header->end(), out.begin());
    return out;
}

Result<Score> read_score_file(std::span<const std::uint8_t> bytes, const std::string& file) {
    // Must come first: the subtraction below is unsigned and would wrap on a shorter file, and the
    // header bytes are read without another check.
    if (bytes.size() < data_file_header_size)
        return file_problem(file, "too short for a score: " + std::to_string(bytes.size()) +
                                      " bytes, less than the 5-byte header");
    // The problem is placed at offset 5 + 4608 = 4613, the first byte too many.
    if (bytes.size() - data_file_header_size > music_score_size)
        return byte_problem(file, long(data_file_header_size + music_score_size),
                            "more than 4608 event bytes; the game reads only the first 4608");
    Score score;
    if (!std::equal(kit_header.begin(), kit_header.end(), bytes.begin()))
        score.header = std::array<std::uint8_t, 5>{bytes[0], bytes[1], bytes[2], bytes[3], bytes[4]};
    score.events.assign(bytes.begin() + data_file_header_size, bytes.end());
    for (std::size_t i = 0; i < score.events.size(); ++i) {
        const std::uint8_t e = score.events[i];
        // The top three bits mark an octave event: 0x88 is code 8 and passes, 0x89 is code 9 and
        // is refused. The parser keeps to the same bound through its number ranges.
        if ((e & 0xE0) == event_octave && (e & 0x1F) > highest_octave_code)
            return byte_problem(
                file, long(i + data_file_header_size),
                "octave code " + std::to_string(e & 0x1F) + " is outside the octave table (0-8)");
    }
    if (!plays(score.events))
        return byte_problem(file, long(data_file_header_size), "the score has no note, rest or pause");
    if (score.events.back() != event_end)
        return byte_problem(file, long(bytes.size() - 1), "the score does not end with the end byte 0xFF");
    return score;
}

std::string print_score_source(const Score& score) {
    std::string out = "# Score: tempo T, length L, octave O, notes c to b and c' c#' d', r, pause, loop.\n";
    if (score.header) {
        out += "header";
        for (const std::uint8_t b : *score.header) out += " " + std::to_string(b);
        out += "\n";
    }
    std::string line;
    // Breaks lines at 72 characters, but between whole events: "tempo 20" arrives as one word,
    // because the parser would not find a number moved to the next line.
    const auto put = [&](const std::string& word) {
        if (!line.empty() && line.size() + 1 + word.size() > 72) {
            out += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    };
    for (const std::uint8_t e : score.events) {
        // Each branch relies on the ones before it having ruled out the lower ranges, so their
        // order matters.
        if (e < event_octave) {
            put("length " + std::to_string(e));
        } else if (e < event_tempo) {
            const int code = e & 0x1F;
            // Code 4 is found at index 2 and printed as "octave 2"; code 3 is not in the table and
            // becomes "octave-code 3", which keeps the byte the same when read back.
            const auto octave = std::find(octave_codes.begin(), octave_codes.end(), code);
            put(octave != octave_codes.end() ? "octave " + std::to_string(octave - octave_codes.begin())
                                             : "octave-code " + std::to_string(code));
        } else if (e < event_note) {
            put("tempo " + std::to_string(e & 0x1F));
        } else if (e < event_pause) {
            put(std::string(printed_notes[e & 0x0F]) + ((e & note_variant_bit) ? "*" : ""));
        } else if (e < event_end) {
            // 0xE0 prints without a number and 0xE5 as "pause 5", matching the parser's default
            // offset of 0.
            put(e == event_pause ? std::string("pause") : "pause " + std::to_string(e - event_pause));
        } else {
            put("loop");
            out += line + "\n";
            line.clear();
        }
    }
    // Needed for events that do not end with a loop, which would otherwise lose their last line.
    if (!line.empty()) out += line + "\n";
    return out;
}

}  // namespace morvantis::kit
