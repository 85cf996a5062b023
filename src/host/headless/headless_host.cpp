#include "host/headless/headless_host.h"

#include "machine/timer.h"

namespace morvantis::host {

machine::KeyWait HeadlessHost::wait_key_byte() {
    if (wait_observer_) wait_observer_();
    while (const KeyToken* token = script_.next()) {
        script_.advance();
        if (token->kind == KeyToken::Kind::wait) {
            for (std::uint32_t i = 0; i < token->ticks; ++i) timer_.tick();
            continue;
        }
        ++bytes_delivered_;
        return machine::KeyWait{machine::KeyWait::Kind::byte, token->byte};
    }
    return machine::KeyWait{machine::KeyWait::Kind::exhausted, 0};
}

}  // namespace morvantis::host
