// morvantis-tool build on the demo comic (demo/): from nothing (every data file compiled and written,
// then the check), and again after one message source changed (the content of every source read and
// compared, one file compiled, the check). Each is read beside a memcpy of the data directory's bytes.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "kit/comic_build.h"
#include "memcpy_reference.h"

namespace morvantis {
namespace {

namespace fs = std::filesystem;

struct DemoTree {
    DemoTree() {
        fs::remove_all(root);
        fs::create_directories(root);
        fs::copy(std::string(MORVANTIS_SOURCE_DIR) + "/demo", source, fs::copy_options::recursive);
    }
    ~DemoTree() { fs::remove_all(root); }
    std::size_t data_bytes() const {
        std::size_t n = 0;
        for (const auto& e : fs::directory_iterator(data)) n += fs::file_size(e.path());
        return n;
    }
    const fs::path root = fs::temp_directory_path() / "morvantis-build-bench";
    const std::string source = (root / "game").string();
    const std::string data = (root / "data").string();
};

void build_from_nothing(benchmark::State& state) {
    DemoTree tree;
    std::ostringstream out;
    kit::build_comic(tree.source, tree.data, out);
    const std::size_t bytes = tree.data_bytes();
    bench::beside_memcpy(state, bytes, [&] {
        state.PauseTiming();
        fs::remove_all(tree.data);
        state.ResumeTiming();
        std::ostringstream report;
        const kit::BuildSummary s = kit::build_comic(tree.source, tree.data, report);
        if (s.rebuilt.size() != 48 || !s.ok()) state.SkipWithError("the build did not rebuild every file");
    });
}
BENCHMARK(build_from_nothing)->Unit(benchmark::kMillisecond);

void build_one_message_changed(benchmark::State& state) {
    DemoTree tree;
    std::ostringstream out;
    kit::build_comic(tree.source, tree.data, out);
    const std::size_t bytes = tree.data_bytes();
    const std::string messages = tree.source + "/chapter3/messages.txt";
    std::ostringstream original;
    original << std::ifstream(messages).rdbuf();
    int edit = 0;
    bench::beside_memcpy(state, bytes, [&] {
        state.PauseTiming();
        // Two versions in turn, so that every build sees a change.
        std::ofstream(messages) << original.str() << (edit++ % 2 == 0 ? "\n" : "\n\n");
        state.ResumeTiming();
        std::ostringstream report;
        const kit::BuildSummary s = kit::build_comic(tree.source, tree.data, report);
        if (s.rebuilt.size() != 1) state.SkipWithError("the build did not rebuild exactly one file");
    });
}
BENCHMARK(build_one_message_changed)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morvantis
