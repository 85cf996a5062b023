/*
 * Gives each test a game on its own machine, with a temporary data directory, queued keys and
 * captured output. Building a TestRig ties these together and routes the machine's two text sinks
 * into strings. TempDir and FileSizeLimit undo their effects in their destructors, so they last as
 * long as the object's scope.
 */
#include "support/test_rig.h"

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <random>

#include "common/read_file.h"
#include "game/driver/new_game.h"

namespace morvantis::testing {

machine::KeyWait QueueHost::wait_key_byte() {
    // Counted before the queue is looked at, so a wait that finds it empty counts too.
    ++waits;
    if (keys.empty()) return machine::KeyWait{machine::KeyWait::Kind::exhausted, 0};
    const std::uint8_t b = keys.front();
    keys.pop_front();
    return machine::KeyWait{machine::KeyWait::Kind::byte, b};
}

TempDir::TempDir() {
    std::random_device random;
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
        path_ = base / ("morvantis-test-" + std::to_string(random()));
        // False means the name is already taken, so another number is tried and no existing
        // directory is shared. Other failures throw.
        if (std::filesystem::create_directory(path_)) break;
    }
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code form keeps a failed removal from throwing out of a destructor.
    std::filesystem::remove_all(path_, ignored);
}

void TempDir::write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    std::ofstream out(path_ / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<std::uint8_t> TempDir::read(const std::string& name) const {
    // A file that cannot be read looks the same as an empty one.
    const std::string bytes = read_file(path_ / name).value_or(std::string());
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

std::vector<std::string> files_in(const std::filesystem::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

FileSizeLimit::FileSizeLimit(std::uint64_t bytes) {
    // By default this signal ends the process. Ignored, it lets a write past the limit fail with
    // an error the program can handle. Both settings apply to the whole process.
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    old_soft_ = limit.rlim_cur;
    // The hard limit is left alone, so the destructor may raise the soft one again without
    // privileges.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = old_soft_;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // Restored after the limit, so the old handler is never in force while the low limit still
    // holds.
    std::signal(SIGXFSZ, old_handler_);
}

std::string read_text_file(const std::string& path) {
    return read_file(path).value_or(std::string());
}

TestRig::TestRig(std::uint32_t free_memory_bytes)
    : machine(data.path().string(), free_memory_bytes, &host), game(make_game(machine)) {
    // Both sinks capture this, so the rig must stay at the address where it was built.
    machine.dos.set_console_sink([this](std::string_view text) { console.append(text); });
    machine.dos.set_diagnostic_sink([this](std::string_view text) { diagnostics.append(text); });
}

}  // namespace morvantis::testing
