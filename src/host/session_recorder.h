#pragma once
// A session written as a key script: every byte the game read, each after a wait:N for the ticks
// that passed since the byte before, so that the headless runner given the script reads the same bytes
// after the same ticks. Extended keys and the named keys are written by name where the script has one.
#include <cstdint>
#include <string>

#include "host/output_file.h"

namespace morvantis::host {

class SessionRecorder final {
  public:
    SessionRecorder() = default;
    ~SessionRecorder();

    bool open(const std::string& path, std::string& error);
    bool is_open() const { return file_.is_open(); }
    // The game read `byte` when the timer had counted `ticks`.
    void byte_read(std::uint8_t byte, std::uint64_t ticks);
    // The player closed the window while the game waited, at `ticks`: the script ends with the wait.
    void window_closed(std::uint64_t ticks);
    // Writes what is still held back and closes the file.
    bool close(std::string& error);

  private:
    void write_token(const std::string& token, std::uint64_t ticks_before);
    void flush_held_zero();

    OutputFile file_;
    std::uint64_t last_ticks_ = 0;
    // A 0 is held until the byte after it shows whether the two are one extended key.
    bool holding_zero_ = false;
    std::uint64_t zero_ticks_ = 0;
};

}  // namespace morvantis::host
