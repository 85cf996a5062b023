// The explorer on the demo's chapters (from their sources) and on a chapter made to have about a million
// reachable states: a thread of 19 pages, each offering two choices that set two different flags, so
// that every set of earlier choices is a state of its own. Each figure sits beside a memcpy of the
// states' packed bytes (120 bytes each); the peak resident memory of the process is a counter.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>

#include "game/story/chapter0_tables.h"
#include "kit/explorer.h"
#include "kit/output_files.h"
#include "kit/story_source.h"
#include "memcpy_reference.h"

namespace morvantis {
namespace {

constexpr std::size_t packed_state_bytes = 120;

kit::ExploreChapter chapter_from(const std::string& source, int n) {
    auto story = kit::parse_story_source(source, "story");
    kit::ExploreChapter c;
    c.chapter = n;
    if (story.ok()) c.story = story.value().story;
    return c;
}

std::string demo_source(int n) {
    auto bytes = kit::read_input(std::string(MORVANTIS_SOURCE_DIR) + "/game/chapter" + std::to_string(n) +
                                 "/story.txt");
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
    explore(state, chapter_from(demo_source(int(state.range(0))), int(state.range(0))));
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

}  // namespace
}  // namespace morvantis
