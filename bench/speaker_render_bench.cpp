// The speaker's sound rendered as the audio device asks for it: one second of a tune at 48 kHz in
// 512-frame buffers. "audio_s_per_cpu_s" is how many seconds of sound one second of one core renders;
// its inverse is the share of a core the sound takes while it plays.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "host/speaker_renderer.h"
#include "machine/pc_constants.h"
#include "memcpy_reference.h"

namespace morvantis {
namespace {

using namespace host;
using namespace machine;
using bench::memcpy_bytes;

constexpr std::uint64_t one_second_cycles = machine::pit_clock_hz;

// A note every other tick (the busiest a score plays), at `divisor`; the highest note of the score
// tables (divisor 220) and the higher 149 have the most edges to draw.
void render_one_second(benchmark::State& state, std::uint32_t divisor) {
    SpeakerRenderer renderer;
    std::array<std::int16_t, 512> buffer{};
    std::uint64_t tick = 0;
    std::uint64_t rendered_until = 0;
    for (auto _ : state) {
        const std::uint64_t end = rendered_until + one_second_cycles;
        while (rendered_until < end) {
            // Changes for the coming ticks go in before the samples they reach are rendered.
            while ((tick + 1) * machine::tick_period_cycles <
                   rendered_until + 2 * machine::tick_period_cycles) {
                ++tick;
                renderer.push(
                    machine::SpeakerChange{tick * machine::tick_period_cycles, tick % 2 == 1, divisor});
            }
            const std::uint64_t until = std::min(end, tick * machine::tick_period_cycles);
            if (renderer.render_into(until, std::span(buffer)) < buffer.size()) rendered_until = until;
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    state.counters["audio_s_per_cpu_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * 2 * audio_sample_rate_hz);
}

BENCHMARK_CAPTURE(render_one_second, divisor_2712, 2712u)
    ->Name("speaker_render/1s/divisor_2712")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(render_one_second, divisor_220, 220u)
    ->Name("speaker_render/1s/divisor_220")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(render_one_second, divisor_149, 149u)
    ->Name("speaker_render/1s/divisor_149")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(memcpy_bytes, one_second_of_samples, 2 * audio_sample_rate_hz)
    ->Name("memcpy/96000_one_second_of_sound");

}  // namespace
}  // namespace morvantis
