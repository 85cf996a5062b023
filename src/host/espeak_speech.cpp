/*
 * Turns UTF-8 text into 16-bit samples with espeak-ng, or, in a build without it, offers only an
 * open that fails with a message. Opening claims a process-wide flag, starts the library and
 * registers one callback; each synthesis then hands its own vector through the library to that
 * callback.
 */
#include "host/espeak_speech.h"

#if MORVANTIS_HAVE_ESPEAK
#include <espeak-ng/speak_lib.h>

#include <atomic>
#endif

namespace morvantis::host {

#if MORVANTIS_HAVE_ESPEAK

namespace {

std::atomic<bool> espeak_taken{false};

// espeak-ng hands the samples over in pieces, during espeak_Synth, to the vector named by the call.
int collect_samples(short* samples, int count, espeak_EVENT* events) {
    if (samples == nullptr || count <= 0 || events == nullptr) return 0;
    auto* out = static_cast<std::vector<std::int16_t>*>(events->user_data);
    if (out != nullptr) out->insert(out->end(), samples, samples + count);
    return 0;
}

class EspeakSynthesizer final : public SpeechSynthesizer {
  public:
    explicit EspeakSynthesizer(std::uint32_t rate) : rate_(rate) {}
    ~EspeakSynthesizer() override {
        // The library ends before the flag is cleared; in the other order a new open could start
        // it and then have it terminated underneath.
        espeak_Terminate();
        espeak_taken = false;
    }
    std::uint32_t sample_rate_hz() const override { return rate_; }
    std::vector<std::int16_t> synthesize(std::string_view utf8) override {
        std::vector<std::int16_t> samples;
        const std::string text(utf8);
        // The size counts the closing zero byte. Output is synchronous, so the callback is done
        // with the local vector when this returns.
        espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, &samples);
        return samples;
    }

  private:
    std::uint32_t rate_;
};

}  // namespace

std::unique_ptr<SpeechSynthesizer> open_espeak_synthesizer(std::string& error) {
    // The exchange tests and claims in one step, so of two threads opening at once only one goes
    // on.
    if (espeak_taken.exchange(true)) {
        error = "espeak-ng is already speaking for this program";
        return nullptr;
    }
    const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (rate <= 0) {
        // Given back on failure, so that a later open can try again.
        espeak_taken = false;
        error = "espeak-ng found no voice data (install espeak-ng-data)";
        return nullptr;
    }
    espeak_SetSynthCallback(&collect_samples);
    return std::make_unique<EspeakSynthesizer>(std::uint32_t(rate));
}

#else

std::unique_ptr<SpeechSynthesizer> open_espeak_synthesizer(std::string& error) {
    error = "this build has no speech (it was built without espeak-ng)";
    return nullptr;
}

#endif

}  // namespace morvantis::host
