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

// The most keys one script may give, its repeats counted: a byte, a wait and a hotspot walk count one
// each, an extended key two. A short script cannot stand for a run without end; standard input read
// line by line counts every line it has given.
inline constexpr std::uint64_t most_script_keys = 10'000'000;

// One token as the script writes it: what it gives once, and how many times. Repeats are not written
// out (a ScriptCursor gives them one at a time), so a script takes memory for what it says, not for
// the keys it stands for: 20 bytes a token, an extended key one token.
struct ScriptToken {
    KeyToken::Kind kind = KeyToken::Kind::byte;
    std::uint8_t byte = 0;    // as in KeyToken; for an extended key, its scan code
    bool extended = false;    // the byte comes after a 0, as an extended key's scan code does
    bool pick = false;        // as in KeyToken
    std::uint32_t ticks = 0;  // as in KeyToken
    std::uint32_t count = 1;  // TOKEN*N
    int line = 0;             // as in KeyToken
    int column = 0;

    // The tokens it gives, repeats counted: for an extended key, its 0s and its scan codes.
    std::uint64_t keys() const { return std::uint64_t(count) * (extended ? 2u : 1u); }
    // What it gives once (the scan code alone, for an extended key).
    KeyToken once() const {
        KeyToken t{kind, byte, ticks};
        t.pick = pick;
        t.line = line;
        t.column = column;
        return t;
    }
};

struct KeyScript {
    std::vector<ScriptToken> tokens;
    std::uint64_t keys = 0;  // the sum of the tokens' keys()
};

struct KeyScriptError {
    int line = 0;    // from 1
    int column = 0;  // from 1
    std::string message;
};

// `keys_before`: the keys given before this text, by the earlier lines of a script read line by line;
// the script is refused where the two together pass most_script_keys.
std::variant<KeyScript, KeyScriptError> parse_key_script(std::string_view text,
                                                         std::uint64_t keys_before = 0);

}  // namespace morvantis::host
