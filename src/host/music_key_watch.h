#pragma once
// Whether the game was just handed F1 or F2, the keys its command reader switches the tune off and on
// by: the window and the page then say on screen which it now is. Only the keys count, as 0 and their
// scan code; the same byte typed as a character (';' and '<') switches nothing.
#include <cstdint>

#include "host/pc_keyboard.h"

namespace morvantis::host {

class MusicKeyWatch {
  public:
    // Each byte the game reads, in order.
    void byte_given(std::uint8_t byte) {
        if (after_prefix_ && (byte == pc_keys::f1_scan || byte == pc_keys::f1_scan + 1)) given_ = true;
        after_prefix_ = !after_prefix_ && byte == 0;
    }
    // True once after F1 or F2 reached the game, until it is asked.
    bool take_given() {
        const bool given = given_;
        given_ = false;
        return given;
    }

    // What the window and the page say once the tune is `on` or off.
    static const char* notice(bool on) { return on ? "Music on" : "Music off"; }

  private:
    bool after_prefix_ = false;  // the byte before was the 0 of an extended key
    bool given_ = false;
};

}  // namespace morvantis::host
