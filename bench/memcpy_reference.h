#pragma once
// The yardstick every figure is read against: a plain memcpy of the bytes the measured operation
// writes, registered beside it, and measured again at the end of each benchmark so that the figure
// also carries its ratio ("x_memcpy") to the copy, taken in the same process at the same moment.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace morvantis::bench {

inline void memcpy_bytes(benchmark::State& state, std::size_t bytes) {
    std::vector<std::uint8_t> from(bytes, 0x5A);
    std::vector<std::uint8_t> to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}

// The yardstick for `bytes`: a memcpy between two buffers that stay in the cache, in seconds, the
// median of 21 samples of about a megabyte each taken right after the benchmark, so that a noisy
// moment moves the yardstick as it moved the benchmark instead of only the benchmark.
inline double median_memcpy_seconds(std::size_t bytes) {
    std::vector<std::uint8_t> from(bytes, 0x5A);
    std::vector<std::uint8_t> to(bytes);
    const int repeats = int(std::max<std::size_t>(1, (1u << 20) / (bytes + 64)));
    std::array<double, 21> samples{};
    for (double& sample : samples) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < repeats; ++i) {
            std::memcpy(to.data(), from.data(), bytes);
            benchmark::DoNotOptimize(to.data());
            benchmark::ClobberMemory();
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        sample = took.count() / repeats;
    }
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return samples[samples.size() / 2];
}

// Runs `body` once per iteration of the benchmark and reports the bytes it writes, and "x_memcpy":
// the time of one iteration over the median memcpy of those bytes.
template <typename Body>
void beside_memcpy(benchmark::State& state, std::size_t bytes, Body&& body) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        body();
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (state.iterations() == 0) return;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
    state.counters["x_memcpy"] = took.count() / double(state.iterations()) / median_memcpy_seconds(bytes);
}

}  // namespace morvantis::bench
