#pragma once
// The headless runner's keyboard: the bytes of a key script, typed one at a time at the moment the game
// asks for one, on virtual time.
//
// A script's waits run when the game next asks for a byte: every wait before that byte lets its ticks
// pass on the system timer, then the byte is delivered. Waits at the end of the script run when the game
// asks for the byte that is not there; then no key will ever come. The game's own work takes no virtual
// time, and neither do the keys themselves. Nothing is typed ahead, so a flush finds nothing to discard.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "host/key_script.h"
#include "host/script_cursor.h"
#include "machine/host.h"

namespace morvantis::machine {
class SystemTimer;
}  // namespace morvantis::machine

namespace morvantis::host {

class HeadlessHost final : public machine::Host {
  public:
    HeadlessHost(machine::SystemTimer& timer, KeyScript script)
        : timer_(timer), keys_read_(script.keys), script_(std::move(script)) {}

    machine::KeyWait wait_key_byte() override;
    void flush_keys() override {}

    // Called each time the game starts waiting for a key, before any of the script's waits run.
    void set_wait_observer(std::function<void()> observer) { wait_observer_ = std::move(observer); }
    // From the observer: the run ends at this wait, as if the keys had run out.
    void end_run() { ended_ = true; }

    std::size_t bytes_delivered() const { return bytes_delivered_; }
    ScriptCursor& script() { return script_; }

    // The script's next line each time the tokens run out (standard input read as the game asks for
    // keys), or nothing at its end. A line that is not a key script ends the run: script_error() says
    // why, its line counted from the first line read. The lines are one script: together they give at
    // most most_script_keys.
    using LineSource = std::function<std::optional<std::string>()>;
    void set_line_source(LineSource source) { line_source_ = std::move(source); }
    const std::optional<KeyScriptError>& script_error() const { return script_error_; }

    // A wait that would take the run past `ticks` of virtual time is not run: the run ends there, as if
    // the keys had run out, and time_limit_passed() says so.
    void set_max_ticks(std::uint64_t ticks) { max_ticks_ = ticks; }
    bool time_limit_passed() const { return time_limit_passed_; }

  private:
    bool read_more();

    machine::SystemTimer& timer_;
    std::uint64_t keys_read_ = 0;  // by the script given and every line read since
    ScriptCursor script_;
    std::size_t bytes_delivered_ = 0;
    std::function<void()> wait_observer_;
    LineSource line_source_;
    int lines_read_ = 0;
    std::optional<KeyScriptError> script_error_;
    std::uint64_t max_ticks_ = UINT64_MAX;
    std::uint64_t ticks_run_ = 0;
    bool time_limit_passed_ = false;
    bool ended_ = false;
};

}  // namespace morvantis::host
