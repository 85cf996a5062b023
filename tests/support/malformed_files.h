#pragma once
// Shared by the tests of damaged data files and slot files: the fixture comic's files as bytes, a key
// host that notices every wait at the disk-error prompt, and a look at which screen bytes changed.
#include <array>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/record/game.h"
#include "machine/ega.h"
#include "machine/host.h"

namespace morvantis::testing {

class TempDir;
using FileBytes = std::vector<std::uint8_t>;

// A file of the fixture comic (support/fixture_data.h), as written.
FileBytes fixture_file(const std::string& name);

// Writes `name` in `dir` as a new file. Loads of thousands of cut files stay fast this way: a file
// truncated and written again is flushed to the disk at its close by some file systems (ext4).
void write_new_file(const TempDir& dir, const std::string& name, const FileBytes& bytes);

// True while the text area shows exactly the disk-error prompt in white.
bool disk_error_prompt_showing(const Game& g);

// Key bytes from a queue, counting the waits that happen while the disk-error prompt is showing. When
// the keys run out the run ends "keys-exhausted".
class PromptCountingHost final : public machine::Host {
  public:
    machine::KeyWait wait_key_byte() override;
    void flush_keys() override {}
    void push(std::initializer_list<std::uint8_t> bytes) { keys.insert(keys.end(), bytes); }
    void push(const std::vector<std::uint8_t>& bytes) { keys.insert(keys.end(), bytes.begin(), bytes.end()); }

    const Game* game = nullptr;
    std::deque<std::uint8_t> keys;
    int prompt_waits = 0;
};

using Planes = std::array<machine::Ega::Plane, 4>;
Planes planes_of(const machine::Ega& ega);
// Whether every byte outside pixel rows [top, top + rows) and cell columns [left, left + columns) of
// every plane is the same in both.
bool same_outside(const Planes& a, const Planes& b, int top, int rows, int left, int columns);

}  // namespace morvantis::testing
