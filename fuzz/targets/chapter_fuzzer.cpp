// A whole run from an arbitrary data directory: start, title, chapter opening and play.
//
// Input: a control byte (bit 0: the fixture comic's files stand in for every file the input does not
// give), the number of key bytes (16-bit) and the keys, then files as records: a byte naming the file
// (modulo the list below), its length (16-bit) and its bytes. A file named twice keeps the last one;
// one never named is missing, and the game waits at the disk-error prompt for it. The kit's check of a
// data directory then reads the same directory. Only the first keys are typed, and the music plays for
// the first ticks only, as in the score target: its ticks are the score target's to explore.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>

#include "game/driver/main_loop.h"
#include "kit/data_dir_check.h"
#include "support/fuzz_game.h"
#include "support/fuzz_input.h"

using namespace morvantis;
using namespace morvantis::fuzz;

namespace {

// Each key can cost a redrawn prompt or picture; past these the run's length says nothing new, and
// under coverage instrumentation it would pass the fuzzer's time limit.
constexpr std::size_t max_keys = 4096;
constexpr std::size_t max_ticks = 1024;

constexpr std::array<const char*, 16> file_names = {
    "Palette.dat", "garde0.bin", "texte5.bin", "prese0.bin", "image0.bin", "texte0.bin",
    "music0.bin",  "final1.bin", "str1.dat",   "prese1.bin", "image1.bin", "texte1.bin",
    "music1.bin",  "qavo0",      "qavo1",      "str9.dat",
};

class RunDirectory {
  public:
    RunDirectory() : path_(scratch_directory() + "/run") {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
        std::filesystem::create_directory(path_);
    }
    ~RunDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const std::uint8_t control = in.byte();
    const auto all_keys = in.bytes(in.word());
    const auto keys = all_keys.first(std::min(all_keys.size(), max_keys));
    std::map<std::string, std::span<const std::uint8_t>> files;
    while (in.remaining() > 0) {
        const char* name = file_names[in.byte() % file_names.size()];
        files[name] = in.bytes(in.word());
    }

    const RunDirectory directory;
    for (const auto& [name, bytes] : files) write_file(directory.path() + "/" + name, bytes);
    if (control & 1) {
        for (const auto& entry : std::filesystem::directory_iterator(fixture_directory())) {
            const std::string name = entry.path().filename().string();
            if (files.count(name) == 0 && name.rfind("qavo", 0) != 0 && name.rfind(".qavo", 0) != 0)
                ::symlink(entry.path().c_str(), (directory.path() + "/" + name).c_str());
        }
    }

    FuzzGame run(directory.path(), keys);
    Game& g = *run.game;
    run.host.set_wait_observer([&g] { check_invariants(g, false); });
    run.host.set_tick_limit(max_ticks);
    run.run([](Game& g) { run_game(g); });
    kit::check_data_directory(directory.path());
    return 0;
}

// The fixture comic is written once, before the first input, so that no input is charged for it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fixture_directory();
    return 0;
}
