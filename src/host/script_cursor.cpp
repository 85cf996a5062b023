/*
 * Serves script tokens one at a time, replacing a hotspot token with the key bytes of its walk.
 * Callers act on what next gives and then call advance; without advance, next gives the same token
 * again.
 */
#include "host/script_cursor.h"

namespace morvantis::host {

namespace {

constexpr std::uint8_t key_enter = 13;

KeyToken byte_token(std::uint8_t byte) {
    KeyToken t;
    t.byte = byte;
    return t;
}

}  // namespace

const KeyToken* ScriptCursor::next() {
    for (;;) {
        if (failure_) return nullptr;
        if (walk_next_ < walk_.size()) return &walk_[walk_next_];
        if (next_ >= script_.tokens.size()) return nullptr;
        const KeyToken& token = script_.tokens[next_];
        if (token.kind != KeyToken::Kind::hotspot) return &token;

        const std::string name = std::string(token.pick ? "pick:" : "hotspot:") + std::to_string(token.byte);
        const std::optional<std::vector<std::uint8_t>> walk =
            guide_ ? guide_->walk_to_hotspot(token.byte) : std::nullopt;
        if (!walk) {
            failure_ = ScriptFailure{token.line, token.column,
                                     guide_ ? name + ": no cell of the pointer picks hotspot " +
                                                  std::to_string(token.byte) + " here"
                                            : name + ": this run cannot see the game's hotspots"};
            return nullptr;
        }
        walk_.clear();
        walk_next_ = 0;
        for (const std::uint8_t b : *walk) walk_.push_back(byte_token(b));
        if (token.pick) walk_.push_back(byte_token(key_enter));
        // The hotspot token is passed before its walk is served, so advance moves within walk_
        // until that runs out. An empty walk without a pick just loops on to the following token.
        ++next_;
    }
}

void ScriptCursor::advance() {
    if (walk_next_ < walk_.size())
        ++walk_next_;
    else
        ++next_;
}

}  // namespace morvantis::host
