/*
 * Answers the game's request for a key from the script's tokens, running waits on the timer as it
 * meets them and reading further lines when the tokens run out.
 */
#include "host/headless/headless_host.h"

#include <variant>

#include "machine/timer.h"

namespace morvantis::host {

bool HeadlessHost::read_more() {
    if (!line_source_ || script_error_) return false;
    std::optional<std::string> line = line_source_();
    if (!line) return false;
    ++lines_read_;
    // The keys read so far go in, so the limit on keys counts across lines.
    auto parsed = parse_key_script(*line, keys_read_);
    if (auto* error = std::get_if<KeyScriptError>(&parsed)) {
        error->line = lines_read_;
        script_error_ = std::move(*error);
        return false;
    }
    keys_read_ += std::get<KeyScript>(parsed).keys;
    script_.append(std::get<KeyScript>(std::move(parsed)));
    return true;
}

machine::KeyWait HeadlessHost::wait_key_byte() {
    // Runs before `ended_` is tested, so an observer that ends the run stops this very wait.
    if (wait_observer_) wait_observer_();
    while (!ended_) {
        const KeyToken* token = script_.next();
        if (token == nullptr) {
            if (read_more()) continue;
            break;
        }
        if (token->kind == KeyToken::Kind::wait) {
            // With a maximum of 100 and 90 run, a wait of 10 runs and one of 11 ends the run. The
            // token is not passed, so asking again stops here too.
            if (token->ticks > max_ticks_ - ticks_run_) {
                time_limit_passed_ = true;
                break;
            }
            script_.advance();
            ticks_run_ += token->ticks;
            for (std::uint32_t i = 0; i < token->ticks; ++i) timer_.tick();
            continue;
        }
        script_.advance();
        ++bytes_delivered_;
        return machine::KeyWait{machine::KeyWait::Kind::byte, token->byte};
    }
    return machine::KeyWait{machine::KeyWait::Kind::exhausted, 0};
}

}  // namespace morvantis::host
