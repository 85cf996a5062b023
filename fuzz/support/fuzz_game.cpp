/*
 * Runs the game on a stream of key bytes and checks its state. FuzzGame joins a machine, a
 * StreamHost and a game; whenever the game waits for a key, the host calls the observer, moves the
 * timer on and hands over the next byte, until it reports the keys exhausted. check_invariants
 * aborts the process on a state outside its ranges. The rest prepares inputs: scratch and fixture
 * directories that last until exit, slot and file helpers, and KeyWalk, which turns pointer moves
 * into key bytes.
 */
#include "support/fuzz_game.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "game/display/messages.h"
#include "game/driver/new_game.h"
#include "game/screen/text.h"
#include "game/sound/music_player.h"
#include "support/fixture_data.h"
#include "support/fuzz_check.h"

namespace morvantis::fuzz {

namespace {

class ScratchDirectory {
  public:
    ScratchDirectory() {
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string pattern = (base / "morvantis-fuzz-XXXXXX").string();
        // mkdtemp fills in the X's within the string itself, so the path can be taken only after
        // the call.
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

}  // namespace

// The observer sees the state before the tick. Past the tick limit the keys still arrive but time
// stands still: with a limit of 2 and three keys, the third wait brings a byte without a tick and
// the fourth reports exhausted.
machine::KeyWait StreamHost::wait_key_byte() {
    if (observer_) observer_();
    if (ticks_ < tick_limit_) {
        ++ticks_;
        timer_.tick();
    }
    if (next_ >= keys_.size()) return machine::KeyWait{machine::KeyWait::Kind::exhausted, 0};
    return machine::KeyWait{machine::KeyWait::Kind::byte, keys_[next_++]};
}

// host and game are both built from machine, so machine must be declared before them in the class.
// The machine then keeps a pointer to the host member, which ties it to this object's address.
FuzzGame::FuzzGame(const std::string& data_directory, std::span<const std::uint8_t> keys,
                   std::uint32_t free_memory_bytes)
    : machine(data_directory, free_memory_bytes), host(keys, machine.timer), game(make_game(machine)) {
    machine.host = &host;
    machine.dos.set_console_sink([](std::string_view) {});
    machine.dos.set_diagnostic_sink([](std::string_view) {});
}

// Pass false for flags_from_game when the flags may come from input data, which can hold values
// other than 0 and 1.
void check_invariants(const Game& g, bool flags_from_game) {
    FUZZ_CHECK(g.text.row <= 24 && g.text.column <= 39);
    FUZZ_CHECK(g.text.text_line <= 24 && g.text.text_margin <= 39);
    FUZZ_CHECK(std::find(colour_table.begin(), colour_table.end(), g.text.text_colour) != colour_table.end());
    if (g.pointer.row != 0)
        FUZZ_CHECK(g.pointer.row >= 1 && g.pointer.row <= 23 && g.pointer.column >= 1 &&
                   g.pointer.column <= 38);
    FUZZ_CHECK(g.story.current_actor <= actor_count);
    if (flags_from_game) {
        FUZZ_CHECK(g.story.flags[0] == 0);
        for (const std::uint8_t f : g.story.flags) FUZZ_CHECK(f <= 1);
    }

    const MessageBank& bank = g.messages;
    FUZZ_CHECK(bank.messages_loaded <= max_messages && bank.bytes_loaded <= message_bank_size);
    // Entry k lies just past the terminator of message k: "AB" and "C" give 3 and 5. The test for
    // start >= 1 must come first, as start - 1 is used as an index.
    for (int k = 1; k <= bank.messages_loaded; ++k) {
        const std::uint16_t start = bank.message_table[std::size_t(k)];
        FUZZ_CHECK(start >= 1 && start <= bank.bytes_loaded && bank.buffer[start - 1u] == message_terminator);
    }

    FUZZ_CHECK(g.music.position <= g.music.score_length && g.music.score_length <= music_score_size);
    // Octave offsets reach at most 48 and notes 15: entry 62 is the highest a score can sound.
    const auto sounded = note_divisors.begin() + 63;
    if (const std::uint32_t divisor = g.machine.speaker.sounding_divisor(); divisor != 0)
        FUZZ_CHECK(std::find(note_divisors.begin(), sounded, divisor) != sounded);
}

const std::string& scratch_directory() {
    static const ScratchDirectory directory;
    return directory.path();
}

const std::string& fixture_directory() {
    static const ScratchDirectory directory;
    // A static initialiser, so the files are written once, on the first call; later calls just
    // return the path.
    static const bool written = [] {
        std::string error;
        if (!testing::write_fixture_data(directory.path(), error)) {
            std::fprintf(stderr, "fixture data: %s\n", error.c_str());
            std::abort();
        }
        return true;
    }();
    (void)written;
    return directory.path();
}

void remove_slot_files(const std::string& directory) {
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("qavo", 0) == 0 || name.rfind(".qavo", 0) == 0) {
            std::error_code ignored;
            std::filesystem::remove_all(entry.path(), ignored);
        }
    }
}

void write_file(const std::string& path, std::span<const std::uint8_t> bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) std::abort();
    std::size_t done = 0;
    // write may take fewer bytes than asked, so the loop goes on from where it stopped. Empty
    // input skips it and leaves an empty file.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) std::abort();
        done += std::size_t(n);
    }
    ::close(fd);
}

KeyWalk& KeyWalk::to(int row, int column) {
    // An arrow key is two bytes, 0 and a scan code. From 12, 35 to 20, 3 takes 8 downs and 32
    // lefts, 80 bytes in all.
    for (; row_ < row; ++row_) bytes_.insert(bytes_.end(), {0, 0x50});
    for (; row_ > row; --row_) bytes_.insert(bytes_.end(), {0, 0x48});
    for (; column_ < column; ++column_) bytes_.insert(bytes_.end(), {0, 0x4D});
    for (; column_ > column; --column_) bytes_.insert(bytes_.end(), {0, 0x4B});
    return *this;
}

// Leaves the remembered cell unchanged, so keys that move the pointer belong in to(), not here.
KeyWalk& KeyWalk::text(const char* keys) {
    for (; *keys != '\0'; ++keys) bytes_.push_back(std::uint8_t(*keys));
    return *this;
}

}  // namespace morvantis::fuzz
