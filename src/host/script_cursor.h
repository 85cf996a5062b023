#pragma once
// Where a run stands in its key script. Both front ends read their scripted keys through one, so a
// script's bytes and waits come in the same order in the window as headless; what a wait costs (virtual
// ticks, or real ones) is the front end's own.
#include <cstddef>
#include <utility>
#include <vector>

#include "host/key_script.h"

namespace morvantis::host {

class ScriptCursor final {
  public:
    ScriptCursor() = default;
    explicit ScriptCursor(KeyScript script) : script_(std::move(script)) {}

    // The token to act on next, or nullptr once every token has been used.
    const KeyToken* next() const { return next_ < script_.tokens.size() ? &script_.tokens[next_] : nullptr; }
    // The token next() gave is done with.
    void advance() { ++next_; }
    // More tokens after the last, as a script read while the game runs arrives.
    void append(const std::vector<KeyToken>& tokens) {
        script_.tokens.insert(script_.tokens.end(), tokens.begin(), tokens.end());
    }

  private:
    KeyScript script_;
    std::size_t next_ = 0;
};

}  // namespace morvantis::host
