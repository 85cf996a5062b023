/*
 * Passes the game's key reads to the host and ends the program when a wait brings no byte:
 * directly for exhausted keys, through quit_to_dos for closed.
 */
#include "input/keyboard.h"

#include "driver/game.h"
#include "input/quit.h"

namespace morvantis {

std::uint8_t wait_key(Game& g) {
    const platform::KeyWait w = g.machine.host->wait_key_byte();
    switch (w.kind) {
        case platform::KeyWait::Kind::byte: return w.byte;
        case platform::KeyWait::Kind::exhausted: g.machine.dos.terminate(0, platform::RunEnd::keys_exhausted);
        case platform::KeyWait::Kind::closed: quit_to_dos(g);
    }
    return 0;
}

void flush_keys(Game& g) { g.machine.host->flush_keys(); }

}  // namespace morvantis
