#pragma once
// The speaker's sound over the virtual time, as a 16-bit mono PCM WAV file at audio_sample_rate_hz.
// Samples are rendered and written as time passes, a tick behind it: the main program's changes come
// stamped with the time of the last tick, and the renderer draws each change whole only when it learns
// of it before rendering the samples around it. The header's sizes are filled in when it closes, and
// only then is the file put in place: a run that fails or is interrupted leaves no WAV with a header
// that does not match its samples. A RIFF file states at most 4 GB of samples (about 12.4 hours at
// 48,000 Hz); a longer sound is not cut short silently but fails, and no file is written.
#include <cstdint>
#include <string>
#include <vector>

#include "host/output_file.h"
#include "host/speaker_renderer.h"
#include "machine/speaker.h"

namespace morvantis::host {

class WavRecorder final {
  public:
    bool open(const std::string& path, std::string& error);
    // The speaker's changes, in time order (the speaker's listener).
    void push(const machine::SpeakerChange& change) { renderer_.push(change); }
    // Virtual time has reached `cycles` on the timer's clock: renders and writes what can no longer change.
    void advance_to(std::uint64_t cycles);
    // Renders up to `end_cycles`, completes the header and closes the file.
    bool close(std::uint64_t end_cycles, std::string& error);

  private:
    void write_until(std::uint64_t cycles);

    OutputFile file_;
    SpeakerRenderer renderer_;
    std::vector<std::int16_t> samples_;
    std::uint64_t data_bytes_ = 0;
    bool too_long_ = false;
};

}  // namespace morvantis::host
