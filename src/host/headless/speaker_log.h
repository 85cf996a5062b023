#pragma once
// The speaker log: one line per user timer tick, written after that tick's handler has returned:
// "TICK DIVISOR" with the divisor sounding then, or "TICK -" while the speaker is silent. TICK counts
// from 1. The lines go to the file as the ticks happen, so a long run needs no memory for them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/output_file.h"

namespace morvantis::host {

class SpeakerLog final {
  public:
    bool open(const std::string& path, std::string& error);
    // `sounding_divisor` is 0 while the speaker is silent.
    void record_tick(std::uint64_t tick, std::uint32_t sounding_divisor);
    bool close(std::string& error);

  private:
    void flush();

    OutputFile file_;
    std::array<char, 16384> pending_;  // lines not yet handed to the file
    std::size_t used_ = 0;
};

}  // namespace morvantis::host
