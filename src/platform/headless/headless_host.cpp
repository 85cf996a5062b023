/*
 * Feeds the game from a key script: wait tokens run their timer ticks on the calling thread, and
 * the next key token ends the call.
 */
#include "platform/headless/headless_host.h"

#include "platform/timer.h"

namespace morvantis::platform {

KeyWait HeadlessHost::wait_key_byte() {
    if (wait_observer_) wait_observer_();
    while (next_ < script_.tokens.size()) {
        const KeyToken& token = script_.tokens[next_++];
        if (token.kind == KeyToken::Kind::wait) {
            for (std::uint32_t i = 0; i < token.ticks; ++i) timer_.tick();
            continue;
        }
        ++bytes_delivered_;
        return KeyWait{KeyWait::Kind::byte, token.byte};
    }
    // Waits at the script's end have ticked before this is reached.
    return KeyWait{KeyWait::Kind::exhausted, 0};
}

}  // namespace morvantis::platform
