#pragma once
// A fresh machine and game for one fuzz input: keys from the input, one timer tick before each key so
// that the music plays on, console and diagnostics thrown away, and the game's invariants checked
// every time it waits for a key.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "game/record/game.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "machine/program_end.h"

namespace morvantis::fuzz {

class StreamHost final : public machine::Host {
  public:
    StreamHost(std::span<const std::uint8_t> keys, machine::SystemTimer& timer)
        : keys_(keys), timer_(timer) {}
    machine::KeyWait wait_key_byte() override;
    void flush_keys() override {}
    void set_wait_observer(std::function<void()> observer) { observer_ = std::move(observer); }
    // Past `ticks` ticks the keys come without one: the music's ticks then cost nothing more, so a
    // long run of keys stays quick even under coverage instrumentation.
    void set_tick_limit(std::size_t ticks) { tick_limit_ = ticks; }

  private:
    std::span<const std::uint8_t> keys_;
    std::size_t next_ = 0;
    std::size_t ticks_ = 0;
    std::size_t tick_limit_ = SIZE_MAX;
    machine::SystemTimer& timer_;
    std::function<void()> observer_;
};

struct FuzzGame {
    FuzzGame(const std::string& data_directory, std::span<const std::uint8_t> keys,
             std::uint32_t free_memory_bytes = 600u * 1024u);

    machine::Machine machine;
    StreamHost host;
    std::unique_ptr<Game> game;

    // Runs `step` until it returns or the program ends (the keys ran out, a quit, the ending).
    template <typename Step>
    std::optional<machine::ProgramTerminated> run(Step&& step) {
        return machine::run_until_terminated([&] { step(*game); });
    }
};

// What must hold whenever the game waits for a key, whatever its data files held. `flags_from_game`:
// the flags were only ever set by the game itself (no slot file of unknown content was loaded), so
// entry 0 is clear and every entry is 0 or 1.
void check_invariants(const Game& g, bool flags_from_game);

// A directory of this process's own under /dev/shm (or the temporary directory), made on first use and
// removed at exit. Saves are synced there, which costs nothing on a memory file system.
const std::string& scratch_directory();
// The test fixture's whole comic, written once into a directory of its own.
const std::string& fixture_directory();
// Removes the slot files qavo0-qavo9 (and any temporary file of a save) from `directory`.
void remove_slot_files(const std::string& directory);
void write_file(const std::string& path, std::span<const std::uint8_t> bytes);

// Key bytes that walk the pointer by cursor keys from (1, 1), as the game starts it.
class KeyWalk {
  public:
    KeyWalk& to(int row, int column);
    KeyWalk& pick(int row, int column) { return to(row, column).key(13); }
    KeyWalk& key(std::uint8_t b) {
        bytes_.push_back(b);
        return *this;
    }
    KeyWalk& text(const char* keys);
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

  private:
    int row_ = 1;
    int column_ = 1;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace morvantis::fuzz
