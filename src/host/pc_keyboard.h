#pragma once
// The PC keyboard as its BIOS hands keys to DOS's character input (INT 16h function 00h): a key with a
// character gives that byte; an extended key gives 0, then its scan code. The one table of the keys
// the engine names and of their codes: key scripts read their names from it, the recorder writes
// them back, the real keyboard's mapping, the pointer's steps and the kit's walkthroughs take their
// bytes from it. The codes are those of the IBM PC's keyboard, as every DOS program of the time read
// them.
#include <array>
#include <cstdint>
#include <string_view>

namespace morvantis::host {

// One keystroke's bytes: nothing, one character, or 0 and a scan code.
struct KeyBytes {
    std::array<std::uint8_t, 2> bytes{};
    std::uint8_t count = 0;
    bool operator==(const KeyBytes&) const = default;
};

// A key with a name of its own.
struct PcKey {
    std::string_view name;  // as key scripts write it; read in any case
    bool extended = false;  // given as 0, then `code`
    std::uint8_t code = 0;  // the character, or the scan code
    // With Ctrl held: 0, then this scan code; 0 where the classic keyboard service gives nothing.
    std::uint8_t ctrl_scan = 0;

    constexpr KeyBytes bytes() const { return extended ? KeyBytes{{0, code}, 2} : KeyBytes{{code, 0}, 1}; }
    constexpr KeyBytes ctrl_bytes() const {
        return ctrl_scan != 0 ? KeyBytes{{0, ctrl_scan}, 2} : KeyBytes{};
    }
};

namespace pc_keys {

inline constexpr PcKey enter{"Enter", false, 0x0D};
inline constexpr PcKey space{"Space", false, 0x20};
inline constexpr PcKey esc{"Esc", false, 0x1B};
inline constexpr PcKey tab{"Tab", false, 0x09};
inline constexpr PcKey backspace{"Backspace", false, 0x08};
inline constexpr PcKey up{"Up", true, 0x48};
inline constexpr PcKey down{"Down", true, 0x50};
inline constexpr PcKey left{"Left", true, 0x4B, 0x73};
inline constexpr PcKey right{"Right", true, 0x4D, 0x74};
inline constexpr PcKey home{"Home", true, 0x47, 0x77};
inline constexpr PcKey end{"End", true, 0x4F, 0x75};
inline constexpr PcKey page_up{"PgUp", true, 0x49, 0x84};
inline constexpr PcKey page_down{"PgDn", true, 0x51, 0x76};
inline constexpr PcKey insert{"Ins", true, 0x52};
inline constexpr PcKey del{"Del", true, 0x53};

// F1-F10 are ten scan codes in a row from these, plain and with each modifier; F11 and F12 belong
// to the enhanced keyboard's own service and give nothing here.
inline constexpr std::uint8_t f1_scan = 0x3B;
inline constexpr std::uint8_t shift_f1_scan = 0x54;
inline constexpr std::uint8_t ctrl_f1_scan = 0x5E;
inline constexpr std::uint8_t alt_f1_scan = 0x68;
inline constexpr int function_keys = 10;
inline constexpr PcKey f1{"F1", true, f1_scan};
// Ctrl with 2 (the key of @) gives the NUL character as 0, then this; Ctrl with the keys of the
// other signs from @ to _ (6 for ^, - for _, [, \, ]) gives that sign's control character, Ctrl+[
// giving Esc's 0x1B.
inline constexpr std::uint8_t ctrl_at_scan = 0x03;
constexpr std::uint8_t control_character(char sign) {
    return std::uint8_t(sign & 0x1F);
}
// Alt with the digit keys 1, 2, ... 9, 0: scan codes in a row from this; Alt with - and =.
inline constexpr std::uint8_t alt_1_scan = 0x78;
inline constexpr std::uint8_t alt_minus_scan = 0x82;
inline constexpr std::uint8_t alt_equals_scan = 0x83;
// The letters' scan codes, 'a' to 'z': what Alt with a letter gives.
inline constexpr std::array<std::uint8_t, 26> letter_scan_codes = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

}  // namespace pc_keys

// Every key a key script names, in the order its grammar lists them.
inline constexpr std::array<PcKey, 25> named_pc_keys = {{
    pc_keys::enter,
    pc_keys::space,
    pc_keys::esc,
    pc_keys::tab,
    pc_keys::backspace,
    pc_keys::up,
    pc_keys::down,
    pc_keys::left,
    pc_keys::right,
    pc_keys::home,
    pc_keys::end,
    pc_keys::page_up,
    pc_keys::page_down,
    pc_keys::insert,
    pc_keys::del,
    pc_keys::f1,
    {"F2", true, pc_keys::f1_scan + 1},
    {"F3", true, pc_keys::f1_scan + 2},
    {"F4", true, pc_keys::f1_scan + 3},
    {"F5", true, pc_keys::f1_scan + 4},
    {"F6", true, pc_keys::f1_scan + 5},
    {"F7", true, pc_keys::f1_scan + 6},
    {"F8", true, pc_keys::f1_scan + 7},
    {"F9", true, pc_keys::f1_scan + 8},
    {"F10", true, pc_keys::f1_scan + 9},
}};

// The named key called `name` in any case, or nullptr.
const PcKey* pc_key_named(std::string_view name);
// The named key that gives `code` (after a 0 when `extended`), or nullptr.
const PcKey* pc_key_giving(bool extended, std::uint8_t code);

}  // namespace morvantis::host
