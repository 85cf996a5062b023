#pragma once
// A fresh machine and game for a test: keys from a queue, a data directory of the test's own, and the
// console captured.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/record/game.h"
#include "machine/machine.h"
#include "machine/program_end.h"

namespace morvantis::testing {

// Key bytes given one at a time when the game asks; when they run out the run ends "keys-exhausted".
class QueueHost final : public machine::Host {
  public:
    machine::KeyWait wait_key_byte() override;
    void flush_keys() override { ++flushes; }
    void push(std::initializer_list<std::uint8_t> bytes) { keys.insert(keys.end(), bytes); }
    void push_text(const std::string& text) { keys.insert(keys.end(), text.begin(), text.end()); }

    std::deque<std::uint8_t> keys;
    int waits = 0;
    int flushes = 0;
};

// A scratch directory removed at the end of the test.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    void write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
    std::vector<std::uint8_t> read(const std::string& name) const;

  private:
    std::filesystem::path path_;
};

// Every name in a directory, hidden ones (temporaries) included, sorted.
std::vector<std::string> files_in(const std::filesystem::path& directory);

// While it lives, no file of this process can grow past `bytes` (writes beyond fail with EFBIG, the
// signal they would raise ignored): a full disk for one test, without a mount.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(std::uint64_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    std::uint64_t old_soft_ = 0;
    void (*old_handler_)(int) = nullptr;
};

// The whole of a file as text, byte for byte; empty when it cannot be read.
std::string read_text_file(const std::string& path);

struct TestRig {
    explicit TestRig(std::uint32_t free_memory_bytes = 600u * 1024u);

    TempDir data;
    QueueHost host;
    std::string console;      // what the game wrote to standard output
    std::string diagnostics;  // what it wrote to standard error
    machine::Machine machine;
    std::unique_ptr<Game> game;

    // Runs `step` until it returns or the program ends; returns the end if it ended.
    template <typename Step>
    std::optional<machine::ProgramTerminated> run(Step&& step) {
        return machine::run_until_terminated([&] { step(*game); });
    }
};

}  // namespace morvantis::testing
