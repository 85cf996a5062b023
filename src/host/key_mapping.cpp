#include "host/key_mapping.h"

namespace morvantis::host {

namespace {

constexpr KeyBytes none() {
    return KeyBytes{};
}
constexpr KeyBytes character(std::uint8_t c) {
    return KeyBytes{{c, 0}, 1};
}
constexpr KeyBytes extended(std::uint8_t scan) {
    return KeyBytes{{0, scan}, 2};
}

bool between(KeyPosition p, KeyPosition first, KeyPosition last) {
    return std::uint16_t(p) >= std::uint16_t(first) && std::uint16_t(p) <= std::uint16_t(last);
}

int offset(KeyPosition p, KeyPosition first) {
    return int(p) - int(first);
}

// The letter the user sees on a key: the layout's; where the layout puts a script other than Latin,
// the letter of the key's place. A key the layout gives a sign (AZERTY's "," where QWERTY has "m") has
// no letter.
char letter_of(const KeyPress& press) {
    const char32_t c = press.layout_character;
    if (c >= U'a' && c <= U'z') return char(c);
    if (c >= U'A' && c <= U'Z') return char(c - U'A' + U'a');
    const bool other_script = c == 0 || c >= 0x80;
    if (other_script && between(press.position, KeyPosition::a, KeyPosition::z))
        return char('a' + offset(press.position, KeyPosition::a));
    return 0;
}

struct CursorKey {
    KeyPosition grey;
    KeyPosition keypad;
    PcKey key;
};

constexpr std::array<CursorKey, 10> cursor_keys = {{
    {KeyPosition::home, KeyPosition::keypad_7, pc_keys::home},
    {KeyPosition::up, KeyPosition::keypad_8, pc_keys::up},
    {KeyPosition::page_up, KeyPosition::keypad_9, pc_keys::page_up},
    {KeyPosition::left, KeyPosition::keypad_4, pc_keys::left},
    {KeyPosition::right, KeyPosition::keypad_6, pc_keys::right},
    {KeyPosition::end, KeyPosition::keypad_1, pc_keys::end},
    {KeyPosition::down, KeyPosition::keypad_2, pc_keys::down},
    {KeyPosition::page_down, KeyPosition::keypad_3, pc_keys::page_down},
    {KeyPosition::insert, KeyPosition::keypad_0, pc_keys::insert},
    {KeyPosition::delete_key, KeyPosition::keypad_period, pc_keys::del},
}};

// The cursor keys, grey or on the keypad; false when the key is neither.
bool cursor_key(const KeyPress& press, KeyBytes& out) {
    const KeyModifiers& m = press.modifiers;
    for (const CursorKey& key : cursor_keys) {
        const bool keypad = press.position == key.keypad;
        if (press.position != key.grey && !keypad) continue;
        if (m.alt || m.alt_gr) {
            out = none();
        } else if (m.ctrl) {
            out = key.key.ctrl_bytes();
        } else if (keypad && (m.num_lock != m.shift)) {
            // Num Lock on, or Shift reversing it: the keypad types its digit or point.
            out =
                character(press.position == KeyPosition::keypad_period
                              ? std::uint8_t('.')
                              : std::uint8_t('0' + (offset(press.position, KeyPosition::keypad_1) + 1) % 10));
        } else {
            out = key.key.bytes();
        }
        return true;
    }
    return false;
}

KeyBytes function_key(const KeyPress& press) {
    const KeyModifiers& m = press.modifiers;
    const auto n = std::uint8_t(offset(press.position, KeyPosition::f1));
    if (n >= pc_keys::function_keys) return none();  // F11 belongs to the enhanced keyboard only
    if (m.alt) return extended(std::uint8_t(pc_keys::alt_f1_scan + n));
    if (m.ctrl) return extended(std::uint8_t(pc_keys::ctrl_f1_scan + n));
    if (m.shift) return extended(std::uint8_t(pc_keys::shift_f1_scan + n));
    return extended(std::uint8_t(pc_keys::f1_scan + n));
}

// Alt or Ctrl held with a key that would otherwise type a character.
KeyBytes combination(const KeyPress& press) {
    const KeyModifiers& m = press.modifiers;
    const char letter = letter_of(press);
    const KeyPosition p = press.position;
    if (m.alt) {
        if (letter != 0) return extended(pc_keys::letter_scan_codes[std::size_t(letter - 'a')]);
        if (between(p, KeyPosition::digit_1, KeyPosition::digit_0))
            return extended(std::uint8_t(pc_keys::alt_1_scan + offset(p, KeyPosition::digit_1)));
        if (p == KeyPosition::minus) return extended(pc_keys::alt_minus_scan);
        if (p == KeyPosition::equals) return extended(pc_keys::alt_equals_scan);
        return none();
    }
    if (letter != 0) return character(std::uint8_t(letter - 'a' + 1));
    switch (p) {
        case KeyPosition::digit_2:
            return extended(pc_keys::ctrl_at_scan);
        case KeyPosition::digit_6:
            return character(pc_keys::control_character('^'));
        case KeyPosition::minus:
            return character(pc_keys::control_character('_'));
        case KeyPosition::left_bracket:
            return character(pc_keys::control_character('['));
        case KeyPosition::backslash:
            return character(pc_keys::control_character('\\'));
        case KeyPosition::right_bracket:
            return character(pc_keys::control_character(']'));
        default:
            return none();
    }
}

// What the text of a key turns into: printable ASCII as itself, and the Latin-1 letters and signs that
// code page 437 has, as a country keyboard driver gives them.
std::uint8_t code_page_437(char32_t c) {
    if (c >= 0x20 && c < 0x7F) return std::uint8_t(c);
    struct Pair {
        char32_t unicode;
        std::uint8_t code;
    };
    static constexpr Pair latin1[] = {
        {U'Ç', 0x80}, {U'ü', 0x81}, {U'é', 0x82}, {U'â', 0x83}, {U'ä', 0x84}, {U'à', 0x85}, {U'å', 0x86},
        {U'ç', 0x87}, {U'ê', 0x88}, {U'ë', 0x89}, {U'è', 0x8A}, {U'ï', 0x8B}, {U'î', 0x8C}, {U'ì', 0x8D},
        {U'Ä', 0x8E}, {U'Å', 0x8F}, {U'É', 0x90}, {U'æ', 0x91}, {U'Æ', 0x92}, {U'ô', 0x93}, {U'ö', 0x94},
        {U'ò', 0x95}, {U'û', 0x96}, {U'ù', 0x97}, {U'ÿ', 0x98}, {U'Ö', 0x99}, {U'Ü', 0x9A}, {U'¢', 0x9B},
        {U'£', 0x9C}, {U'¥', 0x9D}, {U'á', 0xA0}, {U'í', 0xA1}, {U'ó', 0xA2}, {U'ú', 0xA3}, {U'ñ', 0xA4},
        {U'Ñ', 0xA5}, {U'ª', 0xA6}, {U'º', 0xA7}, {U'¿', 0xA8}, {U'¬', 0xAA}, {U'½', 0xAB}, {U'¼', 0xAC},
        {U'¡', 0xAD}, {U'«', 0xAE}, {U'»', 0xAF}, {U'ß', 0xE1}, {U'µ', 0xE6}, {U'±', 0xF1}, {U'°', 0xF8},
        {U'·', 0xFA}, {U'²', 0xFD},
    };
    for (const Pair& p : latin1)
        if (p.unicode == c) return p.code;
    return 0;
}

// The next code point of `text` from `at`, or 0 for a malformed sequence (which is then skipped).
char32_t next_code_point(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at++]);
    int more = 0;
    char32_t c = 0;
    if (lead < 0x80) return lead;
    if ((lead & 0xE0) == 0xC0) {
        more = 1;
        c = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2;
        c = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
        more = 3;
        c = lead & 0x07u;
    } else {
        return 0;
    }
    for (; more > 0; --more) {
        if (at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) return 0;
        c = (c << 6) | (static_cast<unsigned char>(text[at++]) & 0x3Fu);
    }
    return c;
}

}  // namespace

KeyDownResult KeyTranslator::key_down(const KeyPress& press) {
    const KeyModifiers& m = press.modifiers;
    const KeyPosition p = press.position;
    text_expected_ = false;
    KeyDownResult result;

    // The window's own keys, never repeated while held.
    const bool enter = p == KeyPosition::enter || p == KeyPosition::keypad_enter;
    FrontEndKey front_end = FrontEndKey::none;
    if (enter && (m.alt || m.alt_gr)) front_end = FrontEndKey::toggle_fullscreen;
    if (p == KeyPosition::f12) front_end = FrontEndKey::screenshot;
    // The game has no use for F5: the window takes it to read the chapter's files again.
    if (p == KeyPosition::f5) front_end = FrontEndKey::reload;
    // No screen of the game reads F10 either: it shows the window's help.
    if (p == KeyPosition::f10 && !m.ctrl && !m.alt && !m.shift) front_end = FrontEndKey::help;
    if (m.ctrl && !m.alt && letter_of(press) == 'm') front_end = FrontEndKey::toggle_mute;
    // To the game "h" and "H" are only ever any key, so the window may keep them.
    if (!m.ctrl && !m.alt && !m.alt_gr && letter_of(press) == 'h') front_end = FrontEndKey::toggle_hints;
    if (front_end != FrontEndKey::none) {
        if (!press.repeat) result.front_end = front_end;
        return result;
    }

    if (cursor_key(press, result.key)) return result;
    if (between(p, KeyPosition::f1, KeyPosition::f12)) {
        result.key = function_key(press);
        return result;
    }
    switch (p) {
        case KeyPosition::enter:
        case KeyPosition::keypad_enter:
            result.key = m.ctrl ? character(0x0A) : pc_keys::enter.bytes();
            return result;
        case KeyPosition::escape:
            result.key = m.alt ? none() : pc_keys::esc.bytes();
            return result;
        case KeyPosition::backspace:
            result.key = m.alt ? none() : m.ctrl ? character(0x7F) : pc_keys::backspace.bytes();
            return result;
        case KeyPosition::tab:
            result.key = (m.alt || m.ctrl) ? none() : m.shift ? extended(0x0F) : pc_keys::tab.bytes();
            return result;
        case KeyPosition::space:
            result.key = pc_keys::space.bytes();
            return result;
        case KeyPosition::keypad_5:
            return result;  // the keypad's centre has no cursor meaning
        default:
            break;
    }
    if (m.alt || (m.ctrl && !m.alt_gr)) {
        result.key = combination(press);
        return result;
    }
    // A character key: what it types comes as text.
    text_expected_ = true;
    return result;
}

std::vector<KeyBytes> KeyTranslator::text_input(std::string_view utf8) {
    std::vector<KeyBytes> keys;
    if (!text_expected_) return keys;
    std::size_t at = 0;
    while (at < utf8.size()) {
        const std::uint8_t code = code_page_437(next_code_point(utf8, at));
        if (code != 0) keys.push_back(character(code));
    }
    return keys;
}

}  // namespace morvantis::host
