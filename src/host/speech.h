#pragma once
// Speech under the speaker's tune (--speak): texts made into samples by a synthesizer on a thread of
// their own, and mixed into the audio output at its rate as they come, one text after the other. A
// text that starts a new page drops what is still waiting or playing. The synthesizer behind the
// interface is the window's (espeak-ng); the queue and the mixing stand on their own and are tested.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace morvantis::host {

class SpeechSynthesizer {
  public:
    virtual ~SpeechSynthesizer() = default;
    virtual std::uint32_t sample_rate_hz() const = 0;
    // The whole text spoken, as mono 16-bit samples at sample_rate_hz.
    virtual std::vector<std::int16_t> synthesize(std::string_view utf8) = 0;
};

class SpeechVoice {
  public:
    // `volume` scales the voice's samples (1: as synthesized) before they are added to the output.
    SpeechVoice(std::unique_ptr<SpeechSynthesizer> synthesizer, std::uint32_t output_rate_hz, double volume);
    ~SpeechVoice();
    SpeechVoice(const SpeechVoice&) = delete;
    SpeechVoice& operator=(const SpeechVoice&) = delete;

    // Speaks `text` after the texts before it; with `cut_short`, instead of them.
    void say(std::string text, bool cut_short);
    // Adds the next out.size() samples of speech to `out`, clipped to 16 bits; silence adds nothing.
    // Called from the audio thread.
    void mix(std::span<std::int16_t> out);
    // Muted, the voice plays on as before and adds nothing, as the muted tune plays on. Any thread.
    void set_muted(bool muted) { muted_.store(muted); }
    // True while a text is waiting, being synthesized or playing.
    bool busy() const;

  private:
    void work();

    std::unique_ptr<SpeechSynthesizer> synthesizer_;
    const double step_;  // synthesized samples per output sample
    const double volume_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::string> texts_;
    std::uint64_t generation_ = 0;  // raised by every cut, so that a text synthesized before it is dropped
    bool synthesizing_ = false;
    bool stopping_ = false;
    std::deque<std::vector<std::int16_t>> ready_;
    double position_ = 0;  // in ready_.front()
    std::atomic<bool> muted_{false};
    std::thread worker_;
};

}  // namespace morvantis::host
