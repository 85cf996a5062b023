// Once the title is up, the game runs on the buffers it obtained at start: nothing in its loop takes
// memory from the heap. The test binary's allocation functions count the requests made on a thread
// while that thread has counting switched on: the global operator new, and outside the sanitizers
// (which bring allocators of their own) also the C library's malloc family, forwarded to the C
// library's own allocator, so that what the libraries take on the game's behalf (a directory read, a
// stream, an exception) is counted too. The game is played in this process, from the first wait for a
// key (the title) to the last key of the demo comic's walkthrough, with music, a save, a load and the
// quit prompt on the way.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <variant>

#include "game/driver/main_loop.h"
#include "game/driver/new_game.h"
#include "game/record/game.h"
#include "host/headless/headless_host.h"
#include "host/key_script.h"
#include "machine/machine.h"
#include "machine/program_end.h"
#include "support/test_rig.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define HEAP_TEST_COUNTS_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define HEAP_TEST_COUNTS_MALLOC 0
#endif
#endif
#ifndef HEAP_TEST_COUNTS_MALLOC
#define HEAP_TEST_COUNTS_MALLOC 1
#endif

namespace {

// Per thread, so that nothing another thread does is counted.
thread_local bool counting = false;
thread_local std::size_t counted_allocations = 0;

inline void note_request() {
    if (counting) ++counted_allocations;
}

// With malloc counted, operator new is counted there.
inline void note_new() {
    if (!HEAP_TEST_COUNTS_MALLOC) note_request();
}

void* allocate(std::size_t size) {
    note_new();
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

void* allocate_aligned(std::size_t size, std::align_val_t alignment) {
    note_new();
    const auto a = static_cast<std::size_t>(alignment);
    const std::size_t rounded = (size + a - 1) / a * a;  // aligned_alloc wants a multiple of the alignment
    if (void* p = std::aligned_alloc(a, rounded == 0 ? a : rounded)) return p;
    throw std::bad_alloc();
}

}  // namespace

#if HEAP_TEST_COUNTS_MALLOC
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);

void* malloc(std::size_t size) noexcept {
    note_request();
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
    note_request();
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) noexcept {
    note_request();
    return __libc_realloc(p, size);
}
void free(void* p) noexcept {
    __libc_free(p);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    note_request();
    return __libc_memalign(alignment, size);
}
void* memalign(std::size_t alignment, std::size_t size) noexcept {
    note_request();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
    note_request();
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr) return ENOMEM;
    *out = p;
    return 0;
}
}
#endif

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocate_aligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocate_aligned(size, alignment);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace morvantis::testing {
namespace {

#if defined(MORVANTIS_TOOL_BINARY)

// The script's keys, with counting switched on from the first time the game waits for one to the
// last key: what follows it is the program's end (the speaker silenced, text mode, the exit).
class CountingHost final : public machine::Host {
  public:
    CountingHost(machine::Host& keys, std::size_t key_bytes) : keys_(keys), left_(key_bytes) {}
    machine::KeyWait wait_key_byte() override {
        if (!started) {
            started = true;
            counted_allocations = 0;
            counting = true;
        }
        const machine::KeyWait wait = keys_.wait_key_byte();
        if (wait.kind == machine::KeyWait::Kind::byte && left_ > 0 && --left_ == 0) counting = false;
        return wait;
    }
    void flush_keys() override { keys_.flush_keys(); }
    bool started = false;

  private:
    machine::Host& keys_;
    std::size_t left_;
};

TEST(HeapUse, NothingIsTakenFromTheHeapAfterStartUpInAWholePlaythrough) {
    const std::string game_dir = std::string(MORVANTIS_SOURCE_DIR) + "/demo";
    TempDir data;
    const std::string make_data = "'" + game_dir + "/make-data' '" MORVANTIS_TOOL_BINARY "' '" +
                                  data.path().string() + "' >/dev/null 2>&1";
    const int built = std::system(make_data.c_str());
    ASSERT_TRUE(WIFEXITED(built) && WEXITSTATUS(built) == 0) << make_data;

    // The walkthrough, with music switched off and on over some ticks, a save to slot 4 and its load
    // and the quit prompt declined, all at the first chapter's start, where they change no page.
    std::string keys = read_text_file(game_dir + "/walkthrough.keys");
    const std::string leave_title = "Space  # leave the title\n";
    const std::size_t at = keys.find(leave_title);
    ASSERT_NE(at, std::string::npos);
    keys.insert(at + leave_title.size(), "wait:40 F1 wait:20 F2 wait:60 s 4 Enter c 4 Enter Esc n wait:10\n");
    auto parsed = host::parse_key_script(keys);
    ASSERT_TRUE(std::holds_alternative<host::KeyScript>(parsed));

    host::KeyScript key_script = std::get<host::KeyScript>(std::move(parsed));
    std::size_t key_bytes = 0;
    for (const host::ScriptToken& token : key_script.tokens)
        if (token.kind == host::KeyToken::Kind::byte) key_bytes += token.keys();

    machine::Machine machine(data.path().string(), 600u * 1024u);
    host::HeadlessHost script(machine.timer, std::move(key_script));
    CountingHost host(script, key_bytes);
    machine.host = &host;
    const std::unique_ptr<Game> game = make_game(machine);

    const std::optional<machine::ProgramTerminated> end =
        machine::run_until_terminated([&game] { run_game(*game); });
    counting = false;

    ASSERT_TRUE(host.started);
    ASSERT_TRUE(end.has_value()) << "the game returned";
    EXPECT_EQ(end->end, machine::RunEnd::ending);
    EXPECT_GT(machine.timer.ticks_elapsed(), 100u);  // the waits let the music play
    EXPECT_EQ(script.bytes_delivered(), key_bytes);  // the whole walkthrough was typed
    EXPECT_EQ(counted_allocations, 0u) << "bench/measure-heap shows where a whole run allocates";
}

// The count is what the test above rests on: a request made while it is on is seen, one after is not.
TEST(HeapUse, TheCountSeesEveryRequestMadeWhileItIsOn) {
    counted_allocations = 0;
    counting = true;
    void* p = ::operator new(64);
    void* q = ::operator new(64, std::align_val_t(64));
    counting = false;
    void* r = ::operator new(64);
    ::operator delete(p);
    ::operator delete(q, std::align_val_t(64));
    ::operator delete(r);
    EXPECT_EQ(counted_allocations, 2u);
#if HEAP_TEST_COUNTS_MALLOC
    // What the C library takes for itself: a stream's buffer.
    counted_allocations = 0;
    counting = true;
    std::FILE* f = std::tmpfile();
    const bool wrote = f != nullptr && std::fputs("x", f) >= 0;
    counting = false;
    if (f != nullptr) std::fclose(f);
    ASSERT_TRUE(wrote);
    EXPECT_GE(counted_allocations, 1u);
#endif
}

#endif

}  // namespace
}  // namespace morvantis::testing
