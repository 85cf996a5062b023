/*
 * Passes each key wait on to the wrapped host and records its outcome, a byte or the reason the
 * keys ended, before handing the same result to the caller.
 */
#include "host/recording_host.h"

namespace morvantis::host {

machine::KeyWait RecordingHost::wait_key_byte() {
    const machine::KeyWait got = recorded_.wait_key_byte();
    switch (got.kind) {
        case machine::KeyWait::Kind::byte:
            recorder_.byte_read(got.byte, ticks_());
            break;
        case machine::KeyWait::Kind::closed:
            recorder_.ended(ticks_(), SessionRecorder::End::window_closed);
            break;
        case machine::KeyWait::Kind::exhausted:
            recorder_.ended(ticks_(), SessionRecorder::End::keys_ran_out);
            break;
    }
    return got;
}

}  // namespace morvantis::host
