#pragma once
// What differs between the window and the headless runner, as the game's keyboard primitives see it:
// where key bytes come from, and what happens while the game waits for one.
#include <cstdint>

namespace morvantis::machine {

struct KeyWait {
    enum class Kind : std::uint8_t { byte, exhausted, closed };
    Kind kind = Kind::byte;
    std::uint8_t byte = 0;
};

class Host {
  public:
    virtual ~Host() = default;
    // DOS 07h: the next key byte, waiting as long as it takes. An extended key is 0, then its scan code.
    // `exhausted`: no key will ever come (a finished script); `closed`: the player closed the window.
    virtual KeyWait wait_key_byte() = 0;
    // DOS 0Ch/06h: discard typed-ahead bytes.
    virtual void flush_keys() = 0;
};

}  // namespace morvantis::machine
