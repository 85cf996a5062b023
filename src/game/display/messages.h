#pragma once
// Message files texteN.bin: a 5-byte header, then messages closed by the byte 127.
#include <cstdint>

#include "game/record/display_state.h"

namespace morvantis {

struct Game;

// Fills the message table from the first `bytes_read` bytes of the bank's buffer.
void scan_message_table(MessageBank& bank, std::uint16_t bytes_read);

void load_messages(Game& g);

}  // namespace morvantis
