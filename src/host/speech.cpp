/*
 * Carries each text from say() through the worker thread to the audio thread. say() queues it in
 * texts_, work() turns it into samples in ready_, and mix() resamples those into the output
 * buffer. One mutex guards both queues, the play position and the cut counter, and the worker
 * gives it up while it synthesizes.
 */
#include "host/speech.h"

#include <algorithm>
#include <cmath>

namespace morvantis::host {

// step_ reads the synthesizer already moved into its member, and worker_ is declared last, so the
// thread starts on finished members. Samples at 24,000 Hz for a 48,000 Hz output give a step of
// 0.5.
SpeechVoice::SpeechVoice(std::unique_ptr<SpeechSynthesizer> synthesizer, std::uint32_t output_rate_hz,
                         double volume)
    : synthesizer_(std::move(synthesizer)),
      step_(double(synthesizer_->sample_rate_hz()) / double(output_rate_hz)),
      volume_(volume),
      worker_([this] { work(); }) {}

SpeechVoice::~SpeechVoice() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // Joined unlocked, since the worker needs the mutex to see stopping_; a synthesis under way
    // runs to its end first.
    worker_.join();
}

void SpeechVoice::say(std::string text, bool cut_short) {
    {
        std::lock_guard lock(mutex_);
        if (cut_short) {
            ++generation_;
            texts_.clear();
            ready_.clear();
            position_ = 0;
        }
        texts_.push_back(std::move(text));
    }
    wake_.notify_all();
}

bool SpeechVoice::busy() const {
    std::lock_guard lock(mutex_);
    return !texts_.empty() || synthesizing_ || !ready_.empty();
}

void SpeechVoice::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !texts_.empty(); });
        if (stopping_) return;
        std::string text = std::move(texts_.front());
        texts_.pop_front();
        const std::uint64_t generation = generation_;
        synthesizing_ = true;
        lock.unlock();
        std::vector<std::int16_t> samples = synthesizer_->synthesize(text);
        lock.lock();
        synthesizing_ = false;
        // A cut since the text was taken has raised generation_, so its samples are dropped. An
        // empty result is not queued: mix() reads now[i] at position 0 without a check.
        if (generation == generation_ && !samples.empty()) ready_.push_back(std::move(samples));
    }
}

void SpeechVoice::mix(std::span<std::int16_t> out) {
    // The audio thread must not wait on the synthesizer; when the worker holds the lock this buffer
    // goes without speech, and the next one takes it up.
    std::unique_lock lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock()) return;
    const double volume = muted_.load() ? 0.0 : volume_;
    for (std::int16_t& sample : out) {
        if (ready_.empty()) return;
        const std::vector<std::int16_t>& now = ready_.front();
        // Linear interpolation between the two synthesized samples around the output's instant.
        const std::size_t i = std::size_t(position_);
        const double fraction = position_ - double(i);
        // After a text's last sample the interpolation runs towards 0.
        const double next = i + 1 < now.size() ? now[i + 1] : 0.0;
        const double voice = (now[i] * (1 - fraction) + next * fraction) * volume;
        sample = std::int16_t(std::clamp(std::lround(sample + voice), -32768L, 32767L));
        position_ += step_;
        if (position_ >= double(now.size())) {
            ready_.pop_front();
            position_ = 0;
        }
    }
}

}  // namespace morvantis::host
