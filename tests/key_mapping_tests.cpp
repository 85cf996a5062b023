// Key events of a real keyboard into the game's key bytes. Each expectation is written as a key script,
// so the bytes are those the engine's key names stand for.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "host/key_mapping.h"
#include "host/key_script.h"
#include "host/script_cursor.h"

namespace morvantis::host {
namespace {

using P = KeyPosition;

struct KeyCase {
    const char* what;
    KeyPress press;
    std::string text;      // what the layout typed for the key, if anything
    std::string expected;  // as a key script; "" for no bytes at all
    FrontEndKey front_end = FrontEndKey::none;
};

KeyPress key(P position, char32_t layout = 0, KeyModifiers modifiers = {}) {
    return KeyPress{position, layout, modifiers, false};
}
constexpr KeyModifiers shift{.shift = true};
constexpr KeyModifiers ctrl{.ctrl = true};
constexpr KeyModifiers alt{.alt = true};
constexpr KeyModifiers alt_gr{.alt_gr = true};
constexpr KeyModifiers num_lock{.num_lock = true};
constexpr KeyModifiers shift_num_lock{.shift = true, .num_lock = true};

std::vector<std::uint8_t> script_bytes(const std::string& script) {
    ScriptCursor cursor(std::get<KeyScript>(parse_key_script(script)));
    std::vector<std::uint8_t> bytes;
    for (; const KeyToken* t = cursor.next(); cursor.advance()) bytes.push_back(t->byte);
    return bytes;
}

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.what;
}

class KeyMapping : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyMapping, GivesTheBiosBytes) {
    const KeyCase& c = GetParam();
    KeyTranslator translator;
    const KeyDownResult down = translator.key_down(c.press);
    std::vector<std::uint8_t> bytes(down.key.bytes.begin(), down.key.bytes.begin() + down.key.count);
    for (const KeyBytes& k : translator.text_input(c.text))
        bytes.insert(bytes.end(), k.bytes.begin(), k.bytes.begin() + k.count);
    EXPECT_EQ(bytes, script_bytes(c.expected)) << c.what;
    EXPECT_EQ(down.front_end, c.front_end) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyMapping,
    ::testing::Values(
        // The cursor keys and their neighbours, grey and on the keypad with Num Lock off.
        KeyCase{"Up", key(P::up), "", "Up"}, KeyCase{"Down", key(P::down), "", "Down"},
        KeyCase{"Left", key(P::left), "", "Left"}, KeyCase{"Right", key(P::right), "", "Right"},
        KeyCase{"Home", key(P::home), "", "Home"}, KeyCase{"End", key(P::end), "", "End"},
        KeyCase{"PgUp", key(P::page_up), "", "PgUp"}, KeyCase{"PgDn", key(P::page_down), "", "PgDn"},
        KeyCase{"Ins", key(P::insert), "", "Ins"}, KeyCase{"Del", key(P::delete_key), "", "Del"},
        KeyCase{"Shift+Right", key(P::right, 0, shift), "", "Right"},
        KeyCase{"keypad 8", key(P::keypad_8), "", "Up"}, KeyCase{"keypad 7", key(P::keypad_7), "", "Home"},
        KeyCase{"keypad 3", key(P::keypad_3), "", "PgDn"}, KeyCase{"keypad 0", key(P::keypad_0), "", "Ins"},
        KeyCase{"keypad .", key(P::keypad_period), "", "Del"}, KeyCase{"keypad 5", key(P::keypad_5), "", ""},
        // Num Lock on, or Shift reversing it, types the digits; the text the layout sends is not doubled.
        KeyCase{"keypad 8, Num Lock", key(P::keypad_8, 0, num_lock), "8", "8"},
        KeyCase{"keypad ., Num Lock", key(P::keypad_period, 0, num_lock), ".", "."},
        KeyCase{"Shift+keypad 4", key(P::keypad_4, 0, shift), "4", "4"},
        KeyCase{"Shift+keypad 4, Num Lock", key(P::keypad_4, 0, shift_num_lock), "", "Left"},
        KeyCase{"keypad +", key(P::keypad_plus, U'+'), "+", "+"},
        KeyCase{"keypad Enter", key(P::keypad_enter), "", "Enter"},
        // Function keys, alone and with Shift, Ctrl and Alt.
        KeyCase{"F1", key(P::f1), "", "F1"}, KeyCase{"F2", key(P::f2), "", "F2"},
        KeyCase{"F10", key(P::f10), "", "", FrontEndKey::help},
        KeyCase{"Shift+F10", key(P::f10, 0, shift), "", "0x00 0x5d"},
        KeyCase{"Shift+F1", key(P::f1, 0, shift), "", "0x00 0x54"},
        KeyCase{"Ctrl+F6", key(P::f6, 0, ctrl), "", "0x00 0x63"},
        KeyCase{"Alt+F2", key(P::f2, 0, alt), "", "0x00 0x69"}, KeyCase{"F11", key(P::f11), "", ""},
        // The BIOS's Alt and Ctrl combinations.
        KeyCase{"Alt+D", key(P::d, U'd', alt), "d", "0x00 0x20"},
        KeyCase{"Alt+1", key(P::digit_1, U'1', alt), "1", "0x00 0x78"},
        KeyCase{"Ctrl+Left", key(P::left, 0, ctrl), "", "0x00 0x73"},
        KeyCase{"Ctrl+Right", key(P::right, 0, ctrl), "", "0x00 0x74"},
        KeyCase{"Ctrl+Home", key(P::home, 0, ctrl), "", "0x00 0x77"},
        KeyCase{"Ctrl+PgUp", key(P::page_up, 0, ctrl), "", "0x00 0x84"},
        KeyCase{"Ctrl+keypad 4", key(P::keypad_4, 0, ctrl), "", "0x00 0x73"},
        KeyCase{"Ctrl+Up (enhanced keyboard only)", key(P::up, 0, ctrl), "", ""},
        KeyCase{"Alt+Left (enhanced keyboard only)", key(P::left, 0, alt), "", ""},
        KeyCase{"Ctrl+S", key(P::s, U's', ctrl), "", "0x13"},
        KeyCase{"Ctrl+2", key(P::digit_2, U'2', ctrl), "", "0x00 0x03"},
        KeyCase{"Ctrl+Enter", key(P::enter, 0, ctrl), "", "0x0A"},
        KeyCase{"Ctrl+Backspace", key(P::backspace, 0, ctrl), "", "0x7F"},
        KeyCase{"Shift+Tab", key(P::tab, 0, shift), "", "0x00 0x0F"},
        // The plain keys with a character of their own.
        KeyCase{"Enter", key(P::enter), "", "Enter"}, KeyCase{"Esc", key(P::escape), "", "Esc"},
        KeyCase{"Space", key(P::space, U' '), " ", "Space"},
        KeyCase{"Backspace", key(P::backspace), "", "Backspace"}, KeyCase{"Tab", key(P::tab), "", "Tab"},
        // Letters come from what the layout types: US QWERTY, German QWERTZ (Y and Z swapped), French
        // AZERTY (A and Q swapped, digits shifted).
        KeyCase{"y, QWERTY", key(P::y, U'y'), "y", "y"}, KeyCase{"y, QWERTZ", key(P::z, U'y'), "y", "y"},
        KeyCase{"S, QWERTY", key(P::s, U's', shift), "S", "S"},
        KeyCase{"c, AZERTY", key(P::c, U'c'), "c", "c"}, KeyCase{"a, AZERTY", key(P::q, U'a'), "a", "a"},
        KeyCase{"3, AZERTY", key(P::digit_3, U'"', shift), "3", "3"},
        KeyCase{"Alt+Y, QWERTZ", key(P::z, U'y', alt), "y", "0x00 0x15"},
        KeyCase{"Alt+A, AZERTY", key(P::q, U'a', alt), "a", "0x00 0x1E"},
        KeyCase{"@ by AltGr+Q, QWERTZ", key(P::q, U'q', alt_gr), "@", "0x40"},
        KeyCase{"e acute, AZERTY", key(P::digit_2, U'\u00e9'), "\u00e9", "0x82"},
        // The window's own keys reach the game as nothing.
        KeyCase{"Alt+Enter", key(P::enter, 0, alt), "", "", FrontEndKey::toggle_fullscreen},
        KeyCase{"F12", key(P::f12), "", "", FrontEndKey::screenshot},
        KeyCase{"Ctrl+M", key(P::m, U'm', ctrl), "", "", FrontEndKey::toggle_mute},
        KeyCase{"Ctrl+M, AZERTY", key(KeyPosition(51), U'm', ctrl), "", "", FrontEndKey::toggle_mute},
        KeyCase{"Ctrl+comma, AZERTY (where QWERTY has M)", key(P::m, U',', ctrl), "", ""},
        KeyCase{"h", key(P::h, U'h'), "h", "", FrontEndKey::toggle_hints},
        KeyCase{"H", key(P::h, U'h', shift), "H", "", FrontEndKey::toggle_hints},
        KeyCase{"Alt+H still reaches the game", key(P::h, U'h', alt), "h", "0x00 0x23"}));

TEST(KeyMapping, HeldKeysRepeatButTheWindowsOwnKeysActOnce) {
    KeyTranslator translator;
    KeyPress right = key(P::right);
    right.repeat = true;
    EXPECT_EQ(translator.key_down(right).key, (KeyBytes{{0, 0x4D}, 2}));
    KeyPress f12 = key(P::f12);
    f12.repeat = true;
    EXPECT_EQ(translator.key_down(f12).front_end, FrontEndKey::none);
    EXPECT_EQ(translator.key_down(f12).key.count, 0);
}

TEST(KeyMapping, TextTypesOneKeystrokePerCharacterAndDropsWhatHasNoCode) {
    KeyTranslator translator;
    translator.key_down(key(P::a, U'a'));
    const std::vector<KeyBytes> keys = translator.text_input(
        "a\u00fc\u20ac\xff"
        "b");  // a, u umlaut, euro, bad byte, b
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0], (KeyBytes{{'a', 0}, 1}));
    EXPECT_EQ(keys[1], (KeyBytes{{0x81, 0}, 1}));
    EXPECT_EQ(keys[2], (KeyBytes{{'b', 0}, 1}));
}

}  // namespace
}  // namespace morvantis::host
