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
// the time of one iteration over the median memcpy of those bytes. The iteration's time is the median
// of up to 21 batches' means, so that the benchmark's side, like the yardstick's, is not the one
// moment another process took the core; the clock is read only between batches.
template <typename Body>
void beside_memcpy(benchmark::State& state, std::size_t bytes, Body&& body) {
    const std::int64_t total = std::max<std::int64_t>(1, std::int64_t(state.max_iterations));
    const std::int64_t batches = std::min<std::int64_t>(21, total);
    const std::int64_t per_batch = total / batches;
    std::vector<double> batch_means;
    batch_means.reserve(std::size_t(batches) + 1);
    std::int64_t in_batch = 0;
    auto batch_start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        body();
        benchmark::ClobberMemory();
        if (++in_batch == per_batch) {
            const auto now = std::chrono::steady_clock::now();
            batch_means.push_back(std::chrono::duration<double>(now - batch_start).count() /
                                  double(in_batch));
            batch_start = now;
            in_batch = 0;
        }
    }
    if (in_batch > 0)
        batch_means.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - batch_start).count() /
            double(in_batch));
    if (state.iterations() == 0 || batch_means.empty()) return;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
    std::nth_element(batch_means.begin(), batch_means.begin() + std::ptrdiff_t(batch_means.size() / 2),
                     batch_means.end());
    state.counters["x_memcpy"] = batch_means[batch_means.size() / 2] / median_memcpy_seconds(bytes);
}

}  // namespace morvantis::bench
