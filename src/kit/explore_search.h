#pragma once
// The explorer's search: the story state packed, the engine's steps from a state, and the graph of every
// state reached, found breadth first over all the workers given. States are numbered in the order a
// search on one core finds them (state by state, hotspot by hotspot), whatever the number of workers.
//
// A state is kept in an exact compact code: only the bits the chapter's tables can ever change (the flags
// some page or choice sets, the actors a hotspot or a choice moves, the values the current actor, page,
// scene and choice can take) are kept, beside the entry's state. A state that ever changes another bit
// makes the search start again keeping every bit, so the code is exact for every story.
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "game/driver/hotspots.h"
#include "game/record/game.h"
#include "kit/explore_workers.h"
#include "kit/explorer.h"
#include "machine/machine.h"

namespace morvantis::kit {

// The flags as bits (the story sets them to 1 and the chapter's entry clears them), the actor table, then
// actor_chosen, current_actor, page, scene (0 while no page is current: nothing reads it then), whether
// a choice loop is open and the choice shown.
inline constexpr std::size_t flag_bytes = flag_count / 8;
inline constexpr std::size_t actors_at = flag_bytes;
inline constexpr std::size_t tail_at = actors_at + sizeof(ActorTable);
inline constexpr std::size_t actor_chosen_at = tail_at;
inline constexpr std::size_t current_actor_at = tail_at + 1;
inline constexpr std::size_t page_at = tail_at + 2;   // two bytes, the low one first
inline constexpr std::size_t scene_at = tail_at + 4;  // two bytes, the low one first
inline constexpr std::size_t loop_open_at = tail_at + 6;
inline constexpr std::size_t choice_at = tail_at + 7;
inline constexpr std::size_t packed_size = tail_at + 8;
inline constexpr std::size_t packed_words = packed_size / 8;
using Packed = std::array<std::uint8_t, packed_size>;
static_assert(packed_size % 8 == 0);

inline bool flag_of(const Packed& p, int f) {
    return ((p[std::size_t(f / 8)] >> (f % 8)) & 1) != 0;
}
inline ActorRecord actor_of(const Packed& p, int a) {
    ActorRecord actor;
    std::memcpy(&actor, p.data() + actors_at + sizeof(ActorRecord) * std::size_t(a - 1), sizeof actor);
    return actor;
}
inline int current_actor_of(const Packed& p) {
    return p[current_actor_at];
}
inline bool actor_chosen_of(const Packed& p) {
    return p[actor_chosen_at] != 0;
}
inline int page_of_state(const Packed& p) {
    return p[page_at] | (p[page_at + 1] << 8);
}
inline int scene_of_state(const Packed& p) {
    return page_of_state(p) == 0 ? -1 : p[scene_at] | (p[scene_at + 1] << 8);
}
inline bool loop_of(const Packed& p) {
    return p[loop_open_at] != 0;
}
inline int choice_of(const Packed& p) {
    return p[choice_at];
}

// One pick from a state, through the engine's steps.
struct Step {
    Packed after{};
    bool ended = false;
    PageShown shown;
};

// The engine's story steps on a model PC of its own, with a display that draws nothing: what the steps
// would draw changes nothing the story reads.
class Explorer {
  public:
    Explorer(const ExploreChapter& chapter, const EntryState& entry);
    Explorer(const Explorer&) = delete;
    Explorer& operator=(const Explorer&) = delete;
    ~Explorer();

    const Packed& root() const { return root_; }
    // The state a load of the game saved at the entry brings back.
    Packed after_load();
    Game& game() { return *game_; }
    const std::vector<std::uint16_t>& pickable() const { return pickable_; }
    Step pick(const Packed& from, std::uint16_t h);

  private:
    class NoDisplay;
    std::unique_ptr<NoDisplay> display_;
    machine::Machine machine_;
    std::unique_ptr<Game> game_;
    Packed root_{};
    std::vector<std::uint16_t> pickable_;
};

inline constexpr std::uint32_t end_of_chapter = 0xFFFFFFFFu;
inline constexpr std::uint32_t no_state = end_of_chapter - 1;

struct Edge {
    std::uint32_t to = 0;    // a state, or end_of_chapter
    std::int16_t page = -1;  // the page shown: scene * 2 + alternative
    std::uint8_t hotspot = 0;
};

// Elements in blocks that never move: growing copies nothing, and only what is used takes memory.
template <typename T>
class Blocks {
  public:
    static constexpr std::size_t block = std::size_t(1) << 16;
    std::size_t size() const { return size_; }
    T& operator[](std::size_t i) { return blocks_[i / block][i % block]; }
    const T& operator[](std::size_t i) const { return blocks_[i / block][i % block]; }
    void push_back(const T& v) {
        resize(size_ + 1);
        (*this)[size_ - 1] = v;
    }
    // Room for `n` elements, the new ones to be written; growing moves none, so that workers may write
    // different elements at once after it.
    void resize(std::size_t n) {
        while (blocks_.size() * block < n) blocks_.push_back(std::make_unique_for_overwrite<T[]>(block));
        size_ = n;
    }
    std::size_t bytes() const { return blocks_.size() * block * sizeof(T) + blocks_.capacity() * 8; }

  private:
    std::vector<std::unique_ptr<T[]>> blocks_;
    std::size_t size_ = 0;
};

// Which bits of a packed state the chapter can change, as runs of bits in its 64-bit words.
struct StateCoding {
    std::array<std::uint64_t, packed_words> root{};
    struct Run {
        std::uint8_t word, shift, length;
    };
    std::vector<Run> runs;
    std::size_t words = 1;  // of a code
    std::array<std::uint64_t, packed_words> kept{};

    static StateCoding of(const ExploreChapter& chapter, const Packed& root, bool every_bit);
    // False when `p` differs from the root outside the kept bits.
    bool encode(const Packed& p, std::uint64_t* code) const;
    Packed decode(const std::uint64_t* code) const;
};

struct Graph {
    StateCoding coding;
    Blocks<std::uint64_t> codes;  // coding.words for each state
    Blocks<std::uint32_t> parent;
    Blocks<std::uint32_t> edge_begin;  // state i's edges: edge_begin[i] to edge_begin[i + 1]
    Blocks<std::uint32_t> edge_to;
    Blocks<std::uint16_t> edge_code;  // hotspot << 8 | page + 1
    bool truncated = false;
    bool out_of_memory = false;    // stopped at the memory bound: the graph is incomplete
    std::size_t bytes = 0;         // its tables' size at their largest, the search's index included
    std::uint32_t end_actors = 0;  // bit a: some pick gave actor a the end marker

    std::size_t size() const { return parent.size(); }
    std::size_t edge_count() const { return edge_to.size(); }
    Packed state(std::uint32_t s) const { return coding.decode(&codes[std::size_t(s) * coding.words]); }
    Edge edge(std::uint32_t e) const {
        const std::uint16_t c = edge_code[e];
        return {edge_to[e], std::int16_t(int(c & 0xFF) - 1), std::uint8_t(c >> 8)};
    }
    std::vector<std::uint16_t> path_to(std::uint32_t s) const;
    // The states of that path: the root, each state it passes, and `s`.
    std::vector<std::uint32_t> states_to(std::uint32_t s) const;
};

// Every state reached from `root` by the pickable hotspots, with up to `limits.jobs` of `workers` (each
// with an Explorer of its own made from `chapter` and `entry`; `explorer` is the first).
Graph build_graph(Explorer& explorer, const ExploreChapter& chapter, const EntryState& entry,
                  const Packed& root, const ExploreLimits& limits, Workers& workers,
                  ExploreProgress* progress);

// The fewest bytes a state costs, edges aside.
std::size_t graph_bytes_per_state_at_least();

}  // namespace morvantis::kit
