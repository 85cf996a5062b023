/*
 * Hands out a script's tokens one at a time through next(), which looks, and advance(), which
 * moves on. Hotspot tokens are expanded into walk_ when reached, and walk_ is emptied before the
 * script goes further. A failure is final: next() then gives nullptr from there on.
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

// The pointer returned leads into walk_ or current_, both of which a later call may overwrite.
const KeyToken* ScriptCursor::next() {
    for (;;) {
        if (failure_) return nullptr;
        if (walk_next_ < walk_.size()) return &walk_[walk_next_];
        if (next_ >= script_.tokens.size()) return nullptr;
        const ScriptToken& written = script_.tokens[next_];
        const KeyToken token = written.once();
        if (token.kind != KeyToken::Kind::hotspot) {
            current_ = token;
            // An extended key's repeats alternate: 0, its scan code, 0, its scan code...
            if (written.extended && given_ % 2 == 0) current_.byte = 0;
            return &current_;
        }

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
        // The hotspot token is counted as used already, so advance() only moves along walk_. An
        // empty walk without a pick simply lets the loop go on to the next token.
        step_on();
    }
}

// Call only after next() has given a token, since step_on() indexes the script without a check.
void ScriptCursor::advance() {
    if (walk_next_ < walk_.size())
        ++walk_next_;
    else
        step_on();
}

void ScriptCursor::step_on() {
    // A token with three keys() stays current for two calls and is left at the third.
    if (++given_ < script_.tokens[next_].keys()) return;
    given_ = 0;
    ++next_;
}

void ScriptCursor::append(KeyScript more) {
    // Tokens are dropped only when all are used, so next_ can restart at 0.
    if (next_ == script_.tokens.size()) {
        script_.tokens.clear();
        next_ = 0;
    }
    script_.tokens.insert(script_.tokens.end(), more.tokens.begin(), more.tokens.end());
    script_.keys += more.keys;
}

}  // namespace morvantis::host
