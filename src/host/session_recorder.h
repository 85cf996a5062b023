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

    // Where the session is played, as its first line names it.
    enum class Source : std::uint8_t { window, headless };
    bool open(const std::string& path, std::string& error, Source source = Source::window);
    bool is_open() const { return file_.is_open(); }
    // The game read `byte` when the timer had counted `ticks`.
    void byte_read(std::uint8_t byte, std::uint64_t ticks);
    // No key came for the game's last wait, which ended at `ticks`: the script ends with the wait.
    enum class End : std::uint8_t {
        window_closed,  // the player closed the window
        keys_ran_out,   // the headless runner's keys ran out
    };
    void ended(std::uint64_t ticks, End why);
    void window_closed(std::uint64_t ticks) { ended(ticks, End::window_closed); }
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
