// The browser front end's own logic, without a browser: the page's key codes through the shared key
// mapping. (Its mouse walks the pointer with the window's walk: pointer_walk_tests.cpp.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/key_mapping.h"
#include "host/web/dom_keys.h"

namespace morvantis::host {
namespace {

using P = KeyPosition;

TEST(WebKeys, CodesNameThePositionsTheMappingKnows) {
    const struct {
        const char* code;
        KeyPosition position;
    } cases[] = {
        {"KeyA", P::a},
        {"KeyZ", P::z},
        {"Digit1", P::digit_1},
        {"Digit0", P::digit_0},
        {"F1", P::f1},
        {"F10", P::f10},
        {"F12", P::f12},
        {"Numpad0", P::keypad_0},
        {"Numpad7", P::keypad_7},
        {"NumpadDecimal", P::keypad_period},
        {"NumpadEnter", P::keypad_enter},
        {"ArrowUp", P::up},
        {"PageDown", P::page_down},
        {"Enter", P::enter},
        {"Escape", P::escape},
        {"Space", P::space},
        {"Equal", P::equals},
        // Not positions the mapping uses: modifiers, other keys, malformed names.
        {"ShiftLeft", P::unknown},
        {"F13", P::unknown},
        {"F0", P::unknown},
        {"Key", P::unknown},
        {"Keya", P::unknown},
        {"Digit10", P::unknown},
        {"", P::unknown},
        {"Semicolon", P::unknown},
    };
    for (const auto& c : cases) EXPECT_EQ(key_position_from_code(c.code), c.position) << c.code;
}

TEST(WebKeys, KeyNamesGiveTheirOneCharacter) {
    EXPECT_EQ(character_of_key_name("a"), U'a');
    EXPECT_EQ(character_of_key_name("Q"), U'Q');
    EXPECT_EQ(character_of_key_name("\xC3\xA9"), U'é');
    EXPECT_EQ(character_of_key_name("\xE2\x82\xAC"), U'€');
    EXPECT_EQ(character_of_key_name("Enter"), 0U);
    EXPECT_EQ(character_of_key_name("Dead"), 0U);
    EXPECT_EQ(character_of_key_name(""), 0U);
    EXPECT_EQ(character_of_key_name("\xC3"), 0U);      // cut short
    EXPECT_EQ(character_of_key_name("\xC3\x41"), 0U);  // not a continuation byte
}

// What the page hands over for a key (its code, its key name, the modifiers) through the mapping the
// window uses.
std::vector<std::uint8_t> bytes_of(const char* code, const char* key, KeyModifiers modifiers = {}) {
    KeyTranslator translator;
    KeyPress press{key_position_from_code(code), character_of_key_name(key), modifiers, false};
    const KeyDownResult down = translator.key_down(press);
    std::vector<std::uint8_t> bytes(down.key.bytes.begin(), down.key.bytes.begin() + down.key.count);
    if (press.layout_character != 0)
        for (const KeyBytes& k : translator.text_input(key))
            bytes.insert(bytes.end(), k.bytes.begin(), k.bytes.begin() + k.count);
    return bytes;
}

TEST(WebKeys, BrowserEventsTypeTheWindowsBytes) {
    using B = std::vector<std::uint8_t>;
    EXPECT_EQ(bytes_of("ArrowUp", "ArrowUp"), (B{0, 0x48}));
    EXPECT_EQ(bytes_of("Numpad7", "Home"), (B{0, 0x47}));
    EXPECT_EQ(bytes_of("Numpad7", "7", {.num_lock = true}), (B{'7'}));
    EXPECT_EQ(bytes_of("Enter", "Enter"), (B{0x0D}));
    EXPECT_EQ(bytes_of("Space", " "), (B{0x20}));
    EXPECT_EQ(bytes_of("F1", "F1"), (B{0, 0x3B}));
    EXPECT_EQ(bytes_of("KeyS", "s"), (B{'s'}));
    EXPECT_EQ(bytes_of("KeyQ", "a"), (B{'a'}));  // AZERTY: the layout's letter, not the place's
    EXPECT_EQ(bytes_of("KeyS", "S", {.shift = true}), (B{'S'}));
    EXPECT_EQ(bytes_of("Digit2", "\xC3\xA9"), (B{0x82}));  // é, code page 437
    EXPECT_EQ(bytes_of("KeyD", "d", {.alt = true}), (B{0, 0x20}));
    EXPECT_EQ(bytes_of("ShiftLeft", "Shift", {.shift = true}), (B{}));
}

// Every key the game reads (a byte or the page's own key) is kept from the browser; what it cannot read,
// or reads as any key at most where the browser has a use for it, is left to the browser.
TEST(WebKeys, ThePageKeepsTheGamesKeysAndLeavesTheBrowsersOwn) {
    const struct {
        const char* code;
        const char* key;
        KeyModifiers modifiers;
        bool kept;
    } cases[] = {
        {"Space", " ", {}, true},
        {"Enter", "Enter", {}, true},
        {"Escape", "Escape", {}, true},
        {"KeyS", "s", {}, true},
        {"Digit3", "3", {}, true},
        {"ArrowUp", "ArrowUp", {}, true},
        {"Numpad3", "PageDown", {}, true},
        {"F1", "F1", {}, true},
        {"F2", "F2", {}, true},
        {"KeyH", "h", {}, true},                   // the outlines
        {"KeyM", "m", {.ctrl = true}, true},       // mute
        {"Semicolon", "m", {.ctrl = true}, true},  // mute where the layout puts m there
        {"F12", "F12", {}, true},                  // screenshot
        {"Enter", "Enter", {.alt = true}, true},   // fullscreen
        {"KeyD", "d", {.alt = true}, true},        // Alt+D gives 0 and its scan code
        {"Digit2", "\xC3\xA9", {}, true},          // AZERTY's é
        {"KeyQ", "@", {.alt_gr = true}, true},     // a layout's third level
        {"F5", "F5", {}, false},                   // the window's reload; the page's is the browser's
        {"KeyR", "r", {.ctrl = true}, false},
        {"KeyR", "R", {.shift = true, .ctrl = true}, false},
        {"KeyL", "l", {.ctrl = true}, false},
        {"Minus", "-", {.ctrl = true}, false},
        {"Equal", "=", {.ctrl = true}, false},
        {"Digit0", "0", {.ctrl = true}, false},
        {"NumpadAdd", "+", {.ctrl = true}, false},
        {"F11", "F11", {}, false},
        {"Tab", "Tab", {}, false},
        {"Tab", "Tab", {.shift = true}, false},
        {"ShiftLeft", "Shift", {.shift = true}, false},
        {"ControlLeft", "Control", {.ctrl = true}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.key);
        const KeyPress press{key_position_from_code(c.code), character_of_key_name(c.key), c.modifiers,
                             false};
        EXPECT_EQ(page_keeps_key(press), c.kept);
    }
}

// The Gamepad API's standard numbering is not SDL's (which has Back 4 and Start 6): the page's pad
// gives the window's mapping the buttons it names.
TEST(WebPads, TheStandardMappingsButtonsAreTheWindowsPadButtons) {
    EXPECT_EQ(pad_button_from_standard(0), PadButton::a);
    EXPECT_EQ(pad_button_from_standard(3), PadButton::y);
    EXPECT_EQ(pad_button_from_standard(4), PadButton::left_shoulder);
    EXPECT_EQ(pad_button_from_standard(8), PadButton::back);
    EXPECT_EQ(pad_button_from_standard(9), PadButton::start);
    EXPECT_EQ(pad_button_from_standard(12), PadButton::dpad_up);
    EXPECT_EQ(pad_button_from_standard(15), PadButton::dpad_right);
    EXPECT_EQ(pad_button_from_standard(6), std::nullopt);  // the triggers stand for no key
    EXPECT_EQ(pad_button_from_standard(17), std::nullopt);
    EXPECT_EQ(pad_button_from_standard(-1), std::nullopt);
}

}  // namespace
}  // namespace morvantis::host
