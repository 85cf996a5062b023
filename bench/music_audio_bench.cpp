// The music as a player hears it: each timer tick with the samples it renders, the way the window's
// audio clock runs them (the samples up to the next tick's time less the renderer's lookahead, then the
// tick, whose speaker changes the renderer draws). Measured per tick and per second of music (18 ticks,
// about 0.99 s at 48 kHz), on the demo comic's tunes and on the renderer's worst case, the highest note
// a score can sound held for ever (divisor 220, about 5.4 kHz: the most edges per sample).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "game/sound/music_player.h"
#include "host/speaker_renderer.h"
#include "kit/output_files.h"
#include "kit/score_source.h"
#include "machine/machine.h"
#include "machine/pc_constants.h"
#include "memcpy_reference.h"

namespace morvantis {
namespace {

using bench::beside_memcpy;
using bench::memcpy_bytes;

constexpr int ticks_per_second = 18;
constexpr std::size_t samples_per_second_of_ticks =
    std::size_t(std::uint64_t(ticks_per_second) * machine::tick_period_cycles * host::audio_sample_rate_hz /
                machine::pit_clock_hz);
constexpr std::size_t second_sample_bytes = 2 * samples_per_second_of_ticks;

struct TuneRig {
    explicit TuneRig(const std::vector<std::uint8_t>& events) {
        std::copy(events.begin(), events.end(), player->score.begin());
        player->score_length = std::uint16_t(events.size());
        music_install(*player, machine);
        player->enabled = 1;
        machine.speaker.set_listener([this](const machine::SpeakerChange& c) { renderer.push(c); });
    }

    // One tick and the samples before it; returns how many samples.
    std::size_t tick() {
        const std::uint64_t tick_at = (machine.timer.ticks_elapsed() + 1) * machine::tick_period_cycles;
        const std::size_t n = renderer.render_into(tick_at - renderer.lookahead_cycles(), samples);
        machine.timer.tick();
        return n;
    }

    machine::Machine machine{".", 600u * 1024u};
    std::unique_ptr<MusicPlayer> player = std::make_unique<MusicPlayer>();
    host::SpeakerRenderer renderer;
    std::array<std::int16_t, 4096> samples{};  // more than one tick's 2,637
};

std::vector<std::uint8_t> demo_tune(int chapter) {
    const std::string path =
        std::string(MORVANTIS_SOURCE_DIR) + "/demo/chapter" + std::to_string(chapter) + "/music.txt";
    const auto source = kit::read_input(path);
    if (!source.ok()) return {};
    const auto score = kit::parse_score_source(kit::as_text(source.value()), path);
    return score.ok() ? score.value().events : std::vector<std::uint8_t>{};
}

// Octave code 1 (four octaves up), note 15: NoteDivisors[62] = 220, held 100 ticks at a time.
const std::vector<std::uint8_t> highest_note = {0x81, 0x7F, 0xBF, 0xCF, 0xFF};

void ticks_with_audio(benchmark::State& state, const std::vector<std::uint8_t>& events, int ticks) {
    if (events.empty()) {
        state.SkipWithError("the tune did not compile");
        return;
    }
    TuneRig rig(events);
    std::size_t samples = 0;
    // The samples of `ticks` ticks, which vary by one from tick to tick.
    const std::size_t sample_bytes = second_sample_bytes * std::size_t(ticks) / ticks_per_second;
    beside_memcpy(state, sample_bytes, [&] {
        for (int i = 0; i < ticks; ++i) samples += rig.tick();
        benchmark::DoNotOptimize(rig.samples.data());
    });
    state.counters["samples_per_iteration"] = double(samples) / double(state.iterations());
}

void demo_ticks(benchmark::State& state, int chapter, int ticks) {
    ticks_with_audio(state, demo_tune(chapter), ticks);
}

BENCHMARK_CAPTURE(demo_ticks, chapter0, 0, 1)->Name("music_tick+audio/chapter0");
BENCHMARK_CAPTURE(ticks_with_audio, highest_note, highest_note, 1)->Name("music_tick+audio/highest_note");
BENCHMARK_CAPTURE(memcpy_bytes, tick_samples, second_sample_bytes / ticks_per_second)
    ->Name("memcpy/" + std::to_string(second_sample_bytes / ticks_per_second));

BENCHMARK_CAPTURE(demo_ticks, chapter0, 0, ticks_per_second)
    ->Name("music_second+audio/chapter0")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(demo_ticks, chapter4, 4, ticks_per_second)
    ->Name("music_second+audio/chapter4")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(demo_ticks, chapter9, 9, ticks_per_second)
    ->Name("music_second+audio/chapter9")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ticks_with_audio, highest_note, highest_note, ticks_per_second)
    ->Name("music_second+audio/highest_note")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(memcpy_bytes, second_samples, second_sample_bytes)
    ->Name("memcpy/" + std::to_string(second_sample_bytes))
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace morvantis
