#pragma once
// Key scripts: the keys a run is given, as text; the grammar in words is host/key_script_grammar.h's,
// the named keys (any case) are those of host/pc_keyboard.h. '#' starts a comment even inside a token;
// 0xN or 0xNN is one raw byte. hotspot:N and pick:N stand for the cursor keys (and, for pick, the
// Enter) that walk the pointer to hotspot N as the game shows it when it next waits for a key: they
// become bytes only then (script_cursor.h).
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace morvantis::host {

struct KeyToken {
    enum class Kind : std::uint8_t { byte, wait, hotspot };
    Kind kind = Kind::byte;
    std::uint8_t byte = 0;    // for bytes; for hotspots, the hotspot's number
    std::uint32_t ticks = 0;  // for waits
    bool pick = false;        // for hotspots: Enter once there
    int line = 0;             // for hotspots: where the script names it, for the message when
    int column = 0;           // no cell reaches it
};

inline constexpr std::uint32_t most_repeats = 100000;  // TOKEN*N

struct KeyScript {
    std::vector<KeyToken> tokens;  // an extended key is two byte tokens
};

struct KeyScriptError {
    int line = 0;    // from 1
    int column = 0;  // from 1
    std::string message;
};

std::variant<KeyScript, KeyScriptError> parse_key_script(std::string_view text);

}  // namespace morvantis::host
