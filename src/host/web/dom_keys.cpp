/*
 * Turns what a browser reports about keys and pad buttons into the values the key and pad mappings
 * use, and decides which keys the page takes from the browser. A key press carries two independent
 * readings: its place, found from the code by pattern or by table, and the character its key name
 * spells in UTF-8. The keep-or-leave decision works on a press already built from both. Input that
 * fits nothing yields unknown, 0 or nullopt, not an error.
 */
#include "host/web/dom_keys.h"

#include <array>
#include <utility>

namespace morvantis::host {

namespace {

using P = KeyPosition;

struct NamedPlace {
    std::string_view code;
    KeyPosition position;
};

// The places whose code is not a letter ("KeyA"), a digit ("Digit1"), a function key ("F1") or a
// keypad digit ("Numpad1"); those are formed from their name.
constexpr std::array<NamedPlace, 26> named_places = {{
    {"Enter", P::enter},
    {"Escape", P::escape},
    {"Backspace", P::backspace},
    {"Tab", P::tab},
    {"Space", P::space},
    {"Minus", P::minus},
    {"Equal", P::equals},
    {"BracketLeft", P::left_bracket},
    {"BracketRight", P::right_bracket},
    {"Backslash", P::backslash},
    {"Insert", P::insert},
    {"Home", P::home},
    {"PageUp", P::page_up},
    {"Delete", P::delete_key},
    {"End", P::end},
    {"PageDown", P::page_down},
    {"ArrowRight", P::right},
    {"ArrowLeft", P::left},
    {"ArrowDown", P::down},
    {"ArrowUp", P::up},
    {"NumpadDivide", P::keypad_divide},
    {"NumpadMultiply", P::keypad_multiply},
    {"NumpadSubtract", P::keypad_minus},
    {"NumpadAdd", P::keypad_plus},
    {"NumpadEnter", P::keypad_enter},
    {"NumpadDecimal", P::keypad_period},
}};

// Relies on the enumerators of a run being consecutive: with `first` at f1, n = 11 must land on
// f12. The caller keeps n inside the run, as nothing is checked here.
KeyPosition offset_from(KeyPosition first, int n) {
    return KeyPosition(std::uint16_t(int(first) + n));
}

// The number after `prefix` in `code` ("F12" -> 12), or -1.
int number_after(std::string_view code, std::string_view prefix) {
    // At most two characters may follow the prefix, so n cannot overflow, and "NumpadEnter" gives
    // -1 and falls through to the table.
    if (!code.starts_with(prefix) || code.size() == prefix.size() || code.size() > prefix.size() + 2)
        return -1;
    int n = 0;
    for (const char c : code.substr(prefix.size())) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

}  // namespace

KeyPosition key_position_from_code(std::string_view code) {
    if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z')
        return offset_from(P::a, code[3] - 'A');
    // Zero is mapped apart because the run starts at 1: "Digit7" is digit_1 plus 6.
    if (const int d = number_after(code, "Digit"); d >= 0 && d <= 9)
        return d == 0 ? P::digit_0 : offset_from(P::digit_1, d - 1);
    if (const int d = number_after(code, "Numpad"); d >= 0 && d <= 9)
        return d == 0 ? P::keypad_0 : offset_from(P::keypad_1, d - 1);
    if (const int f = number_after(code, "F"); f >= 1 && f <= 12) return offset_from(P::f1, f - 1);
    for (const NamedPlace& place : named_places)
        if (place.code == code) return place.position;
    return P::unknown;
}

char32_t character_of_key_name(std::string_view key) {
    if (key.empty()) return 0;
    const auto lead = static_cast<unsigned char>(key[0]);
    std::size_t length = 0;
    char32_t c = 0;
    if (lead < 0x80) {
        length = 1;
        c = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        c = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        c = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        c = lead & 0x07u;
    } else {
        return 0;
    }
    // The lead byte's length must be the whole name, which is how "Enter" (lead 'E', length 1,
    // size 5) gives 0.
    if (key.size() != length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(key[i]);
        if ((next & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: "é" is C3 A9, so 3 shifted by 6, or'ed with 0x29,
        // gives 0xE9.
        c = (c << 6) | (next & 0x3Fu);
    }
    return c;
}

bool page_keeps_key(const KeyPress& press) {
    const KeyModifiers& m = press.modifiers;
    const KeyPosition p = press.position;
    // A translator of its own, so asking leaves the one that feeds the game untouched.
    KeyTranslator translator;
    const KeyDownResult result = translator.key_down(press);
    // Must come before the chord test below, or Ctrl+M would be left to the browser.
    if (result.front_end != FrontEndKey::none) return result.front_end != FrontEndKey::reload;
    if (p == P::tab) return false;
    const bool chord_key = (int(p) >= int(P::a) && int(p) <= int(P::digit_0)) || p == P::minus ||
                           p == P::equals || p == P::keypad_minus || p == P::keypad_plus;
    if (m.ctrl && !m.alt && !m.alt_gr && chord_key) return false;
    // A character key types through the text it gives, which comes after the key.
    return result.key.count > 0 || press.layout_character != 0;
}

std::optional<PadButton> pad_button_from_standard(int index) {
    using B = PadButton;
    constexpr std::array<std::optional<PadButton>, 17> standard = {
        B::a,         B::b,         B::x,         B::y,          B::left_shoulder, B::right_shoulder,
        std::nullopt, std::nullopt, B::back,      B::start,      B::left_stick,    B::right_stick,
        B::dpad_up,   B::dpad_down, B::dpad_left, B::dpad_right, B::guide};
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (index < 0 || index >= int(standard.size())) return std::nullopt;
    return standard[std::size_t(index)];
}

}  // namespace morvantis::host
