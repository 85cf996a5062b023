/*
 * Runs a score through the music player on a simulated machine and collects the speaker changes,
 * with a WAV beside them if a path is given. The score is copied into the player, a listener is
 * hooked to the speaker, and the player is installed and enabled. A loop then ticks the timer
 * until the time is up.
 */
#include "kit/score_render.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "game/sound/music_player.h"
#include "host/wav_recorder.h"
#include "kit/output_files.h"
#include "machine/machine.h"

namespace morvantis::kit {

Result<ScoreRun> render_score(const Score& score, double seconds, const std::string& wav_path) {
    machine::Machine machine(".", 0);
    auto player = std::make_unique<MusicPlayer>();
    // A score longer than the player's array is cut to fit.
    const std::size_t length = std::min(score.events.size(), player->score.size());
    std::copy_n(score.events.begin(), length, player->score.begin());
    player->score_length = std::uint16_t(length);

    ScoreRun run;
    host::WavRecorder wav;
    if (!wav_path.empty()) {
        std::string error;
        if (!wav.open(wav_path, error)) return file_problem(wav_path, error);
    }
    // Set before the player is installed, so that a change made during installation is caught too.
    machine.speaker.set_listener([&](const machine::SpeakerChange& change) {
        run.changes.push_back(change);
        wav.push(change);
    });
    music_install(*player, machine);
    {
        const auto lock = machine.timer.disable_interrupts();
        player->enabled = 1;
    }
    const auto end_cycles = std::uint64_t(std::llround(seconds * double(machine::pit_clock_hz)));
    while (machine.timer.now_cycles() < end_cycles) {
        machine.timer.tick();
        ++run.ticks;
        // The next change can come no sooner than the next tick: a tick behind, every change the
        // renderer needs to draw a sample whole is known.
        wav.advance_to(std::min(end_cycles, machine.timer.now_cycles() - machine::tick_period_cycles));
    }
    if (!wav_path.empty()) {
        std::string error;
        if (!wav.close(end_cycles, error)) return file_problem(wav_path, error);
    }
    return run;
}

}  // namespace morvantis::kit
