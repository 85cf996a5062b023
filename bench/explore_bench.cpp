// The explorer on the demo's chapters (from their sources) and on a chapter made to have about a million
// reachable states: a thread of 19 pages, each offering two choices that set two different flags, so
// that every set of earlier choices is a state of its own. Each figure sits beside a memcpy of the
// states' packed bytes (120 bytes each); the peak resident memory of the process is a counter.
//
// million_states_scaling explores the made chapter with one job, with 2, 4, 8 and one job for each
// processor, and beside them inserts as many 32-byte keys into a hash set, all in the same rounds: its
// counters are the speed-up over one job at each job count (and over the job count, the efficiency),
// the one-job cost per state over the hash set's, what the all-jobs run got of the machine (the threads
// running on average, and its processor time over one job's) and the load average around the run. Run
// it in a process of its own (--benchmark_filter=million_states_scaling) for its peak memory per state.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "game/story/chapter0_tables.h"
#include "kit/explorer.h"
#include "kit/output_files.h"
#include "kit/story_context.h"
#include "kit/story_source.h"
#include "memcpy_reference.h"

namespace morvantis {
namespace {

constexpr std::size_t packed_state_bytes = 120;

// `file`, when given, is where the source lies: the names of its messages and pictures are looked up
// beside it, as the build does.
kit::ExploreChapter chapter_from(const std::string& source, int n, const std::string& file = "") {
    auto story = file.empty() ? kit::parse_story_source(source, "story")
                              : kit::parse_story_source(source, file, kit::story_context_beside(file));
    kit::ExploreChapter c;
    c.chapter = n;
    if (story.ok()) c.story = story.value().story;
    return c;
}

std::string demo_file(int n) {
    return std::string(MORVANTIS_SOURCE_DIR) + "/demo/chapter" + std::to_string(n) + "/story.txt";
}

std::string demo_source(int n) {
    auto bytes = kit::read_input(demo_file(n));
    return bytes.ok() ? kit::as_text(bytes.value()) : std::string();
}

std::string branching_source(int pages) {
    std::string s =
        "actor 1 first-scene 0\nhotspot 1 at 70,144 to 78,168\nhotspot 2 at 70,168 to 78,193\n"
        "hotspot 5 at 8,144 to 65,193\nhotspot 6 at 78,144 to 311,193\n"
        "hotspot 7 at 152,60 to 215,115 actors 1\n";
    for (int p = 0; p < pages; ++p) {
        const std::string next = p + 1 == pages ? "end" : std::to_string(p + 2);
        s += "scene " + std::to_string(p) + "\n  show message 4\n  choice message 5 pass 1:" + next +
             " sets " + std::to_string(2 * p + 1) + "\n  choice message 6 pass 1:" + next + " sets " +
             std::to_string(2 * p + 2) + "\n";
    }
    return s;
}

double peak_megabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void explore(benchmark::State& state, const kit::ExploreChapter& chapter) {
    const std::size_t states = kit::explore_chapter(chapter, {}, {}, false).states;
    bench::beside_memcpy(state, states * packed_state_bytes,
                         [&] { benchmark::DoNotOptimize(kit::explore_chapter(chapter, {}, {}, false)); });
    state.counters["states"] = double(states);
    state.counters["peak_MB"] = peak_megabytes();
}

void demo_chapter(benchmark::State& state) {
    const int n = int(state.range(0));
    explore(state, chapter_from(demo_source(n), n, demo_file(n)));
}
BENCHMARK(demo_chapter)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

void builtin_chapter(benchmark::State& state) {
    kit::ExploreChapter c;
    c.story = {chapter0_actors(), chapter0_image_sets(), chapter0_hotspots(), chapter0_scenes()};
    c.builtin = true;
    explore(state, c);
}
BENCHMARK(builtin_chapter)->Unit(benchmark::kMillisecond);

void million_states(benchmark::State& state) {
    explore(state, chapter_from(branching_source(19), 1));
}
BENCHMARK(million_states)->Iterations(1)->Unit(benchmark::kSecond);

double seconds_of(const std::function<void()>& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The yardstick: `n` distinct 32-byte keys inserted into a hash set, in seconds.
double hash_set_seconds(std::size_t n) {
    using Key = std::array<std::uint64_t, 4>;
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            std::uint64_t h = 1469598103934665603ull;
            for (const std::uint64_t w : k) h = (h ^ w) * 1099511628211ull;
            return std::size_t(h ^ (h >> 29));
        }
    };
    return seconds_of([&] {
        std::unordered_set<Key, KeyHash> set;
        for (std::uint64_t i = 0; i < n; ++i) set.insert({i * 0x9E3779B97F4A7C15ull, i, ~i, i << 7});
        benchmark::DoNotOptimize(set.size());
    });
}

template <std::size_t n>
double median(std::array<double, n> v) {
    std::sort(v.begin(), v.end());
    return v[n / 2];
}

double resident_megabytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / double(1 << 20);
}

// The processor time of the whole process so far (every thread, user and system), in seconds.
double process_cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double load_average() {
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

void million_states_scaling(benchmark::State& state) {
    const kit::ExploreChapter chapter = chapter_from(branching_source(19), 1);
    const std::size_t all = std::max(1u, std::thread::hardware_concurrency());
    // The job counts besides one: powers of two below one for each processor, then that.
    std::vector<std::size_t> jobs;
    for (std::size_t j = 2; j < all; j *= 2) jobs.push_back(j);
    jobs.push_back(all);
    const double before_mb = resident_megabytes();
    std::size_t states = 0, table_bytes = 0;
    double peak_mb = 0;
    // Rounds of one job, each other job count and the yardstick in turn, so that a busy moment of a shared
    // machine falls on each alike; the medians of the rounds are the figures.
    constexpr int rounds = 5;
    std::array<double, rounds> one{}, yardstick{};
    std::vector<std::array<double, rounds>> many(jobs.size());
    std::array<double, rounds> one_cpu{}, all_cpu{};  // processor seconds of one job's and all jobs' runs
    const double load_before = load_average();
    for (auto _ : state) {
        for (int r = 0; r < rounds; ++r) {
            double cpu = process_cpu_seconds();
            one[r] = seconds_of([&] {
                const kit::ChapterExploration e = kit::explore_chapter(chapter, {}, {.jobs = 1}, false);
                states = e.states;
                table_bytes = e.table_bytes;
            });
            one_cpu[r] = process_cpu_seconds() - cpu;
            if (r == 0)
                peak_mb = peak_megabytes();  // of the first search, before the others and the yardstick
            for (std::size_t j = 0; j < jobs.size(); ++j) {
                cpu = process_cpu_seconds();
                many[j][r] = seconds_of([&] {
                    benchmark::DoNotOptimize(kit::explore_chapter(chapter, {}, {.jobs = jobs[j]}, false));
                });
                all_cpu[r] = process_cpu_seconds() - cpu;
            }
            yardstick[r] = hash_set_seconds(states);
        }
        state.SetIterationTime(median(one) + median(many.back()) + median(yardstick));
    }
    state.counters["states"] = double(states);
    state.counters["jobs"] = double(all);
    state.counters["states_per_s_1_job"] = double(states) / median(one);
    state.counters["states_per_s_all_jobs"] = double(states) / median(many.back());
    state.counters["speed_up"] = median(one) / median(many.back());
    // Each other job count's speed-up, and over the job count (1 for a search that scales perfectly).
    for (std::size_t j = 0; j + 1 < jobs.size(); ++j) {
        const double speed_up = median(one) / median(many[j]);
        state.counters["speed_up_" + std::to_string(jobs[j]) + "_jobs"] = speed_up;
        state.counters["efficiency_" + std::to_string(jobs[j]) + "_jobs"] = speed_up / double(jobs[j]);
    }
    state.counters["efficiency_all_jobs"] = median(one) / median(many.back()) / double(all);
    // What the all-jobs run got of the machine: its processor time over its wall time (the threads that
    // ran on average, waiting ones spinning included; near 1 on a machine with no processor to spare),
    // and over one job's processor time (the work it added).
    std::array<double, rounds> busy{};
    for (int r = 0; r < rounds; ++r) busy[r] = all_cpu[r] / many.back()[r];
    state.counters["threads_running_all_jobs"] = median(busy);
    state.counters["cpu_over_1_job_all_jobs"] = median(all_cpu) / median(one_cpu);
    state.counters["x_hash_set_1_job"] = median(one) / median(yardstick);
    state.counters["table_bytes_per_state"] = double(table_bytes) / double(states);
    state.counters["peak_bytes_per_state"] = (peak_mb - before_mb) * double(1 << 20) / double(states);
    state.counters["process_peak_bytes_per_state"] = peak_mb * double(1 << 20) / double(states);
    // The machine's load average (one minute) as the run began and as it ended: the other processes'
    // threads the all-jobs search shared the processors with.
    state.counters["load_before"] = load_before;
    state.counters["load_after"] = load_average();
}
BENCHMARK(million_states_scaling)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace morvantis
