#pragma once
// Key scripts: the keys a run is given, as text. Tokens are separated by white space; '#' starts a
// comment to the end of the line. Names (any case): Enter, Space, Esc, Tab, Backspace; the extended keys
// Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del, F1-F10 give 0 and their scan code. A single
// character other than '#' is its own byte; 0xN or 0xNN is one raw byte; wait:N lets N timer ticks pass
// before the next byte is read.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace morvantis::host {

struct KeyToken {
    enum class Kind : std::uint8_t { byte, wait };
    Kind kind = Kind::byte;
    std::uint8_t byte = 0;    // for bytes
    std::uint32_t ticks = 0;  // for waits
};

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
