#include "game/input/keyboard.h"

#include "game/record/game.h"

namespace morvantis {

std::uint8_t wait_key(Game& g) {
    const machine::KeyWait w = g.machine.host->wait_key_byte();
    switch (w.kind) {
        case machine::KeyWait::Kind::byte:
            return w.byte;
        case machine::KeyWait::Kind::exhausted:
            g.machine.dos.terminate(0, machine::RunEnd::keys_exhausted);
        // The driver, which owns the way out, ends the game from here as after a confirmed quit.
        case machine::KeyWait::Kind::closed:
            g.machine.dos.terminate(0, machine::RunEnd::window_closed);
    }
    return 0;
}

void flush_keys(Game& g) {
    g.machine.host->flush_keys();
}

}  // namespace morvantis
