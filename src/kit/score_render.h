#pragma once
// A score played as the game plays it: the engine's music player on a model PC's timer tick, the
// speaker's changes turned into samples by the platform's renderer.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kit/kit_result.h"
#include "kit/score_source.h"
#include "machine/speaker.h"

namespace morvantis::kit {

struct ScoreRun {
    std::vector<machine::SpeakerChange> changes;  // what the speaker did, in time order
    std::uint64_t ticks = 0;                      // timer ticks played
};

// Plays `score` with the music on from the first tick for `seconds`; writes the WAV (16-bit mono,
// host::audio_sample_rate_hz) to `wav_path` unless it is empty.
Result<ScoreRun> render_score(const Score& score, double seconds, const std::string& wav_path);

}  // namespace morvantis::kit
