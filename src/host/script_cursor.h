#pragma once
// Where a run stands in its key script. Both front ends read their scripted keys through one, so a
// script's bytes and waits come in the same order in the window as headless; what a wait costs (virtual
// ticks, or real ones) is the front end's own.
//
// A hotspot token becomes bytes when it is next: that is when the game waits for the key after every
// byte before it, so the pointer and the hotspot tables are those the player would see. The cursor
// asks a PointerGuide for the walk, and the front ends only ever deliver bytes (a recording holds the
// walk, not the token). The guide is the program's: this layer knows nothing of the game.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/key_script.h"

namespace morvantis::host {

class PointerGuide {
  public:
    virtual ~PointerGuide() = default;
    // The key bytes (0 and a cursor key's scan code for each step) that walk the pointer from where it
    // is to the nearest cell that picks hotspot `hotspot` now; nullopt when no cell does.
    virtual std::optional<std::vector<std::uint8_t>> walk_to_hotspot(int hotspot) const = 0;
};

// Why a script stopped before its end.
struct ScriptFailure {
    int line = 0;
    int column = 0;
    std::string message;
};

class ScriptCursor final {
  public:
    ScriptCursor() = default;
    explicit ScriptCursor(KeyScript script) : script_(std::move(script)) {}

    void set_guide(const PointerGuide* guide) { guide_ = guide; }

    // The token to act on next (a byte or a wait), or nullptr once every token has been used or the
    // script has failed.
    const KeyToken* next();
    // The token next() gave is done with.
    void advance();
    // More tokens after the last, as a script read while the game runs arrives. Tokens already used
    // are let go, so a script read line by line takes the memory of a line, however long it runs.
    void append(KeyScript more);

    const std::optional<ScriptFailure>& failure() const { return failure_; }

  private:
    // The written token next_ has given `given_` of its keys().
    void step_on();

    KeyScript script_;
    std::size_t next_ = 0;
    std::uint64_t given_ = 0;
    KeyToken current_;  // what next() gave last, of a written token
    const PointerGuide* guide_ = nullptr;
    std::vector<KeyToken> walk_;  // the bytes of the hotspot token last met, not yet all given
    std::size_t walk_next_ = 0;
    std::optional<ScriptFailure> failure_;
};

}  // namespace morvantis::host
