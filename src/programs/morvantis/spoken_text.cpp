/*
 * Decodes the game's message bytes into UTF-8 text and passes it on as it is printed. One reader
 * steps over the control codes with their arguments and looks up the other bytes in a table built
 * from the font. SpeechWitness receives the printing events, fetches the text behind each and
 * hands it to its callback, marked when the text area was cleared since the last text spoken.
 * WitnessList repeats each event to several witnesses.
 */
#include "programs/morvantis/spoken_text.h"

#include <array>
#include <optional>
#include <utility>

#include "game/record/display_state.h"
#include "game/screen/font.h"
#include "game/screen/font_codes.h"

namespace morvantis {

namespace {

constexpr std::uint8_t code_newline = 13;
constexpr std::uint8_t code_colour = 27;
constexpr std::uint8_t code_move = 31;

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        // The leading byte takes the bits above the low six, which go in the byte after: U+00E9
        // becomes 0xC3 0xA9.
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The character each byte shows. The font holds some letters under a second code, drawn the same as
// the letter's own: those read as the letter. A byte whose glyph is no letter's reads as a space.
std::array<std::optional<char32_t>, 256> make_readings() {
    std::array<std::optional<char32_t>, 256> readings{};
    const auto& glyphs = font_glyphs();
    for (int b = first_glyph_byte; b <= last_glyph_byte; ++b) {
        readings[std::size_t(b)] = character_for_font_byte(std::uint8_t(b));
        if (readings[std::size_t(b)]) continue;
        // The glyph table starts at byte 32, so byte 65 is entry 33.
        const Glyph& glyph = glyphs[std::size_t(b - 32)];
        bool blank = true;
        for (const std::uint8_t row : glyph) blank = blank && row == 0;
        // A blank glyph stays unset, which read_text turns into a space; the search below would
        // match it with another blank one.
        if (blank) continue;
        // The lowest code that has a character and the same drawing wins.
        for (int own = first_glyph_byte; own < b; ++own)
            if (glyphs[std::size_t(own - 32)] == glyph && character_for_font_byte(std::uint8_t(own))) {
                readings[std::size_t(b)] = character_for_font_byte(std::uint8_t(own));
                break;
            }
    }
    return readings;
}

}  // namespace

namespace {

std::string read_text(std::span<const std::uint8_t> bytes, bool first_line_only) {
    // Built on the first call and kept, since comparing the glyphs with one another is too much
    // work to repeat for each message.
    static const std::array<std::optional<char32_t>, 256> readings = make_readings();
    std::string out;
    // A space is only noted here and written when the next visible character arrives, so " A  B "
    // comes out as "A B".
    bool space = false;
    const auto put = [&](char32_t c) {
        if (c == U' ') {
            space = !out.empty();
            return;
        }
        if (space) out += ' ';
        space = false;
        append_utf8(out, c);
    };
    // The arguments of a code that would lie past the end end the text, as the game prints it.
    for (std::size_t i = 0; i < bytes.size();) {
        const std::uint8_t b = bytes[i++];
        if (b == message_terminator) break;
        if (b == code_newline) {
            if (first_line_only) break;
            put(U' ');
        } else if (b == code_colour) {
            // The argument is skipped unread, because its value could equal the terminator or
            // another code.
            if (i >= bytes.size()) break;
            ++i;
        } else if (b == code_move) {
            // `i` is never past the size here, so the subtraction cannot wrap.
            if (bytes.size() - i < 2) break;
            i += 2;
            put(U' ');
        } else {
            put(readings[b].value_or(U' '));
        }
    }
    return out;
}

}  // namespace

std::string spoken_text(std::span<const std::uint8_t> bytes) {
    return read_text(bytes, false);
}

std::string spoken_message(const MessageBank& bank, std::uint16_t n, bool first_line_only) {
    if (n == 0 || n > bank.messages_loaded) return {};
    const auto& buffer = bank.buffer;
    // Message numbers count from 1 and the table from 0. The offset is checked against the buffer
    // before it is used, or the length below could wrap.
    const std::size_t start = bank.message_table[std::size_t(n - 1)];
    if (start >= buffer.size()) return {};
    return read_text(std::span<const std::uint8_t>(buffer.data() + start, buffer.size() - start),
                     first_line_only);
}

std::string spoken_message(const Game& g, std::uint16_t n) {
    return spoken_message(g.messages, n);
}

void SpeechWitness::shown(const Game& g, Shown what, std::uint16_t number, std::uint16_t) {
    if (what == Shown::message) say(spoken_message(g, number));
}

void SpeechWitness::shown_prompt(const Game&, const char* text) {
    // `text` must not be null. The copy drops its closing zero, so the reading stops at the size
    // if no terminator comes first.
    std::string bytes(text);
    say(spoken_text(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
}

void SpeechWitness::text_cleared(const Game&) {
    new_page_ = true;
}

void SpeechWitness::say(std::string text) {
    // Returning before the flag is taken leaves a new page pending for the next text that has
    // words.
    if (text.empty()) return;
    // The exchange clears the flag as it reads it, so only the first text after a clearing starts
    // a page.
    speak_(host::SpokenText{std::move(text), std::exchange(new_page_, false)});
}

void WitnessList::shown(const Game& g, Shown what, std::uint16_t number, std::uint16_t detail) {
    // The list holds bare pointers, so each witness must outlive it.
    for (ShowWitness* witness : witnesses_) witness->shown(g, what, number, detail);
}

void WitnessList::shown_prompt(const Game& g, const char* text) {
    for (ShowWitness* witness : witnesses_) witness->shown_prompt(g, text);
}

void WitnessList::text_cleared(const Game& g) {
    for (ShowWitness* witness : witnesses_) witness->text_cleared(g);
}

}  // namespace morvantis
