// The search takes the states in order, a slice at a time, in four phases over the slice's blocks of 64
// states, each block going to whichever worker comes first: the engine's steps for each state (the
// costly part); the block's candidates looked up in the index or entered, while the other blocks' are;
// the block's new states counted and ranked; then, numbered after the earlier blocks' new states, the
// block's edges and new states written. The numbering is the one-core search's whatever the schedule.
#include "kit/explore_search.h"

#include <algorithm>

#include "game/record/rules.h"

namespace morvantis::kit {

namespace {

std::uint64_t hash_code(const std::uint64_t* code, std::size_t words) {
    std::uint64_t h = 0;
    for (std::size_t i = 0; i < words; ++i) {
        h = (h ^ code[i]) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 32;
    }
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 33);
}

constexpr std::size_t shard_bits = 8;
constexpr std::size_t shards = std::size_t(1) << shard_bits;
constexpr std::size_t states_per_block = 64;
constexpr std::size_t states_per_slice = 65536;
// A slot of the index: a state + 1, or candidate_slot | the candidate that first gave a state new in this
// slice; the top bits hold four bits of the hash, so that most slots that differ are passed over without
// reading the state's code. A candidate is named by its block and its place there.
constexpr std::uint32_t empty_slot = 0;
constexpr std::uint32_t removed_slot = 0xFFFFFFFFu;  // a new state the state limit leaves out
constexpr std::uint32_t candidate_slot = std::uint32_t(1) << 27;
constexpr std::uint32_t slot_entry = (candidate_slot << 1) - 1;
constexpr std::uint32_t slot_tag = 0xF0000000u;
constexpr int candidate_bits = 10;
constexpr std::uint32_t candidate_place = (std::uint32_t(1) << candidate_bits) - 1;
static_assert(100'000'000 < candidate_slot, "every state of --max-states fits in a slot");
static_assert(states_per_block * hotspot_count <= candidate_place + 1, "a block's candidates fit");
static_assert((states_per_slice / states_per_block) << candidate_bits <= candidate_slot,
              "a slice's candidates fit in a slot");
// A candidate's target once its block has counted its new states: first_mark | its rank among them.
constexpr std::uint32_t first_mark = std::uint32_t(1) << 31;

std::uint32_t tag_of(std::uint64_t hash) {
    return std::uint32_t(hash >> 40) & slot_tag;
}
std::size_t shard_of(std::uint64_t hash) {
    return std::size_t(hash >> (64 - shard_bits));
}

// One shard of the index of states: open addressing on the code's hash, each slot a state + 1.
struct alignas(64) Shard {  // a cache line of its own: each is a different worker's
    std::vector<std::uint32_t> slots = std::vector<std::uint32_t>(64, empty_slot);
    std::size_t used = 0;
};

// What the picks of a block of states gave, in the order of the one-core search: every pick that changes
// something (an edge), and of those that are not an end, the state after (a candidate).
struct alignas(64) Candidates {       // a cache line of its own: each is a different worker's
    std::vector<std::uint8_t> from;   // the edge's state, counted from the block's first
    std::vector<std::uint16_t> code;  // hotspot << 8 | page + 1, as the edge's
    std::vector<std::uint8_t> ended;
    std::vector<std::uint64_t> hash;
    std::vector<std::uint64_t> state;   // words for each candidate
    std::vector<std::uint32_t> slot;    // where in its shard the candidate was found or entered
    std::vector<std::uint32_t> target;  // the slot's state + 1 or candidate_slot | first candidate
    std::size_t firsts = 0, edges = 0;  // the new states of the block and its edges kept
    void clear() {
        from.clear();
        code.clear();
        ended.clear();
        hash.clear();
        state.clear();
    }
    std::size_t bytes() const {
        return from.capacity() + code.capacity() * 2 + ended.capacity() + hash.capacity() * 8 +
               state.capacity() * 8 + slot.capacity() * 4 + target.capacity() * 4;
    }
};

// What each worker counts as it goes, summed between the phases.
struct alignas(64) WorkerCounts {  // cache lines of its own
    std::uint32_t end_actors = 0;  // bit a: some pick gave actor a the end marker
    std::array<std::uint32_t, shards> candidates{}, entered{};  // by shard, in this slice
};

class Search {
  public:
    Search(Explorer& explorer, const ExploreChapter& chapter, const EntryState& entry, const Packed& root,
           const ExploreLimits& limits, Workers& workers, ExploreProgress* progress, bool every_bit)
        : chapter_(chapter),
          entry_(entry),
          limits_(limits),
          workers_(workers),
          progress_(progress),
          explorers_(workers.count(), nullptr),
          own_(workers.count()),
          counts_(workers.count()) {
        graph_.coding = StateCoding::of(chapter, root, every_bit);
        words_ = graph_.coding.words;
        explorers_[0] = &explorer;
        std::vector<std::uint64_t> code(words_);
        graph_.coding.encode(root, code.data());
        for (std::size_t i = 0; i < words_; ++i) graph_.codes.push_back(code[i]);
        graph_.parent.push_back(0);
        const std::uint64_t hash = hash_code(code.data(), words_);
        Shard& shard = shards_[shard_of(hash)];
        shard.slots[find(shard, hash, code.data())] = 1 | tag_of(hash);
        shard.used = 1;
    }

    // False when a state changed a bit the coding leaves out.
    bool run() {
        // The states in order, a slice at a time: the one-core order, with bounded buffers.
        std::size_t begin = 0;
        while (begin < graph_.size()) {
            const std::size_t end = std::min(graph_.size(), begin + states_per_slice);
            if (!expand(begin, end)) return false;
            if (!number(begin, end)) break;
            begin = end;
        }
        for (const WorkerCounts& c : counts_) graph_.end_actors |= c.end_actors;
        if (!graph_.out_of_memory) graph_.edge_begin.push_back(std::uint32_t(graph_.edge_count()));
        note_bytes();
        return true;
    }

    Graph& graph() { return graph_; }

  private:
    // Workers for a slice of `states`: each with a few blocks at least, or the slice is not worth sharing.
    std::size_t jobs_wanted(std::size_t states) const {
        const std::size_t blocks = states / states_per_block;
        return std::max<std::size_t>(1, std::min(limits_.jobs, blocks / 4));
    }
    // Each worker's explorer, made by the worker when it first needs one.
    Explorer& explorer_of(std::size_t worker) {
        if (explorers_[worker] == nullptr) {
            own_[worker] = std::make_unique<Explorer>(chapter_, entry_);
            explorers_[worker] = own_[worker].get();
        }
        return *explorers_[worker];
    }

    // The picks of states [begin, end): every worker fills the candidates of its blocks.
    bool expand(std::size_t begin, std::size_t end) {
        const std::size_t blocks = (end - begin + states_per_block - 1) / states_per_block;
        block_candidates_.resize(blocks);
        for (WorkerCounts& c : counts_) c.candidates.fill(0);
        std::atomic<bool> coded{true};
        workers_.run(jobs_wanted(end - begin), blocks, [&](std::size_t worker, std::size_t b) {
            Explorer& explorer = explorer_of(worker);
            Candidates& out = block_candidates_[b];
            out.clear();
            std::uint64_t code[packed_words];
            const std::size_t first = begin + b * states_per_block;
            const std::size_t last = std::min(end, first + states_per_block);
            for (std::size_t s = first; s < last; ++s) {
                const Packed from = graph_.state(std::uint32_t(s));
                const bool in_loop = loop_of(from);
                for (const std::uint16_t h : explorer.pickable()) {
                    const bool loop_hotspot = h == hotspot_previous_choice || h == hotspot_next_choice ||
                                              h == hotspot_confirm_choice;
                    if (in_loop != loop_hotspot) continue;  // the others do nothing there
                    const Step step = explorer.pick(from, h);
                    const int page =
                        step.shown.scene >= 0 ? step.shown.scene * 2 + step.shown.alternative : -1;
                    if (!step.ended && step.after == from && page < 0) continue;
                    out.from.push_back(std::uint8_t(s - first));
                    out.code.push_back(std::uint16_t(h << 8 | (page + 1)));
                    out.ended.push_back(step.ended ? 1 : 0);
                    if (step.ended) {
                        for (int a = 1; a <= actor_count; ++a)
                            if (actor_of(step.after, a).page == page_end_marker)
                                counts_[worker].end_actors |= std::uint32_t(1) << a;
                        continue;
                    }
                    if (!graph_.coding.encode(step.after, code)) {
                        coded = false;
                        return;
                    }
                    out.hash.push_back(hash_code(code, words_));
                    ++counts_[worker].candidates[shard_of(out.hash.back())];
                    out.state.insert(out.state.end(), code, code + words_);
                }
            }
            out.slot.resize(out.hash.size());
            out.target.resize(out.hash.size());
        });
        return coded;
    }

    const std::uint64_t* code_of_slot(std::uint32_t slot) const {
        if (slot & candidate_slot) {
            const std::uint32_t c = slot & slot_entry & ~candidate_slot;
            return &block_candidates_[c >> candidate_bits].state[std::size_t(c & candidate_place) * words_];
        }
        return &graph_.codes[std::size_t((slot & slot_entry) - 1) * words_];
    }
    bool same(std::uint32_t slot, const std::uint64_t* code) const {
        const std::uint64_t* other = code_of_slot(slot);
        for (std::size_t w = 0; w < words_; ++w)
            if (code[w] != other[w]) return false;
        return true;
    }
    // More than four fifths of the slots used once `more` are added: the probes grow long past that.
    static bool too_full(const Shard& shard, std::size_t more) {
        return 5 * (shard.used + more) > 4 * shard.slots.size();
    }
    // An entry put back in its place (the first empty slot from its hash on).
    void place(Shard& shard, std::uint32_t slot) const {
        const std::size_t mask = shard.slots.size() - 1;
        std::size_t at = std::size_t(hash_code(code_of_slot(slot), words_)) & mask;
        while (shard.slots[at] != empty_slot) at = (at + 1) & mask;
        shard.slots[at] = slot;
    }
    void grow(Shard& shard) const {
        std::vector<std::uint32_t> old(shard.slots.size() * 2, empty_slot);
        old.swap(shard.slots);
        for (const std::uint32_t slot : old)
            if (slot != empty_slot) place(shard, slot);
    }
    // The slot holding `code`, or the empty one where it goes.
    std::size_t find(const Shard& shard, std::uint64_t hash, const std::uint64_t* code) const {
        const std::size_t mask = shard.slots.size() - 1;
        std::size_t at = std::size_t(hash) & mask;
        const std::uint32_t tag = tag_of(hash);
        while (shard.slots[at] != empty_slot &&
               ((shard.slots[at] & slot_tag) != tag || !same(shard.slots[at], code)))
            at = (at + 1) & mask;
        return at;
    }

    // Block `b`'s candidates looked up in the index, or entered, while the other blocks' are: a state new
    // in the slice is entered by whichever of its candidates comes first, and the least of them (the first
    // in the one-core order) takes its slot from the others, so that the slot ends the same every time.
    // Slots only ever fill, so a candidate's probe passes the same slots as any other's of its state.
    void look_up(std::size_t worker, std::uint32_t b) {
        Candidates& cs = block_candidates_[b];
        for (std::uint32_t i = 0; i < cs.hash.size(); ++i) {
            const std::uint64_t hash = cs.hash[i];
            const std::size_t k = shard_of(hash);
            Shard& shard = shards_[k];
            const std::uint64_t* code = &cs.state[std::size_t(i) * words_];
            const std::uint32_t mine = candidate_slot | b << candidate_bits | i | tag_of(hash);
            const std::size_t mask = shard.slots.size() - 1;
            std::size_t at = std::size_t(hash) & mask;
            for (;; at = (at + 1) & mask) {
                std::atomic_ref<std::uint32_t> slot(shard.slots[at]);
                std::uint32_t now = slot.load(std::memory_order_relaxed);
                if (now == empty_slot) {
                    if (slot.compare_exchange_strong(now, mine, std::memory_order_relaxed)) {
                        ++counts_[worker].entered[k];
                        break;
                    }
                }
                if ((now & slot_tag) != tag_of(hash) || !same(now, code)) continue;
                while ((now & candidate_slot) && (now & slot_entry) > (mine & slot_entry) &&
                       !slot.compare_exchange_weak(now, mine, std::memory_order_relaxed)) {
                }
                break;
            }
            cs.slot[i] = std::uint32_t(at);
        }
    }
    // Room in every shard for all the slice's candidates, so that none fills while they are entered.
    void make_room() {
        std::vector<std::size_t> more(shards, 0), growing;
        for (const WorkerCounts& c : counts_)
            for (std::size_t k = 0; k < shards; ++k) more[k] += c.candidates[k];
        for (std::size_t k = 0; k < shards; ++k)
            if (too_full(shards_[k], more[k])) growing.push_back(k);
        workers_.run(limits_.jobs, growing.size(), [&](std::size_t, std::size_t g) {
            Shard& shard = shards_[growing[g]];
            while (too_full(shard, more[growing[g]])) grow(shard);
        });
    }

    // The state a candidate leads to, once every block has counted its new states: no_state when the
    // state limit leaves it out.
    std::uint32_t state_of(std::size_t b, std::size_t i) const {
        std::uint32_t t = block_candidates_[b].target[i];
        if (!(t & (candidate_slot | first_mark))) return t - 1;
        if (!(t & first_mark)) {
            const std::uint32_t c = t & ~candidate_slot;
            b = c >> candidate_bits;
            t = block_candidates_[b].target[c & candidate_place];
        }
        const std::size_t n = known_ + firsts_before_[b] + (t & ~first_mark);
        return n < known_ + added_ ? std::uint32_t(n) : no_state;
    }
    // The edges of block `b` in order, with the state each leads to.
    template <typename Each>
    void each_edge(std::size_t b, Each each) const {
        const Candidates& cs = block_candidates_[b];
        std::size_t i = 0;
        for (std::size_t e = 0; e < cs.from.size(); ++e)
            each(e, cs.ended[e] ? end_of_chapter : state_of(b, i++));
    }

    // The slice's candidates looked up block by block, then numbered in order: a block's new states after
    // the earlier blocks'. False when the memory bound stopped the search.
    bool number(std::size_t begin, std::size_t end) {
        const std::size_t blocks = block_candidates_.size();
        const std::size_t jobs = jobs_wanted(end - begin);
        make_room();
        for (WorkerCounts& c : counts_) c.entered.fill(0);
        workers_.run(jobs, blocks,
                     [&](std::size_t worker, std::size_t b) { look_up(worker, std::uint32_t(b)); });
        for (const WorkerCounts& c : counts_)
            for (std::size_t k = 0; k < shards; ++k) shards_[k].used += c.entered[k];
        // What each candidate's slot ended as; each block's new states ranked: a first candidate's target
        // becomes first_mark | its rank.
        workers_.run(jobs, blocks, [&](std::size_t, std::size_t b) {
            Candidates& cs = block_candidates_[b];
            std::uint32_t rank = 0;
            for (std::uint32_t i = 0; i < cs.target.size(); ++i) {
                cs.target[i] = shards_[shard_of(cs.hash[i])].slots[cs.slot[i]] & slot_entry;
                if (cs.target[i] == (candidate_slot | std::uint32_t(b) << candidate_bits | i))
                    cs.target[i] = first_mark | rank++;
            }
            cs.firsts = rank;
            cs.edges = cs.from.size();
        });
        known_ = graph_.size();
        firsts_before_.assign(blocks + 1, 0);
        for (std::size_t b = 0; b < blocks; ++b)
            firsts_before_[b + 1] = firsts_before_[b] + block_candidates_[b].firsts;
        added_ = std::min(firsts_before_[blocks], limits_.max_states - std::min(known_, limits_.max_states));
        const bool cut = added_ < firsts_before_[blocks];
        if (cut) {
            // The state limit leaves some out, and the edges to them.
            workers_.run(jobs, blocks, [&](std::size_t, std::size_t b) {
                std::size_t kept = 0;
                each_edge(b, [&](std::size_t, std::uint32_t to) { kept += to != no_state ? 1 : 0; });
                block_candidates_[b].edges = kept;
            });
            graph_.truncated = graph_.truncated ||
                               std::any_of(block_candidates_.begin(), block_candidates_.end(),
                                           [](const Candidates& cs) { return cs.edges < cs.from.size(); });
        }
        edges_before_.assign(blocks + 1, 0);
        for (std::size_t b = 0; b < blocks; ++b)
            edges_before_[b + 1] = edges_before_[b] + block_candidates_[b].edges;
        const std::size_t edge_base = graph_.edge_count();
        graph_.edge_to.resize(edge_base + edges_before_[blocks]);
        graph_.edge_code.resize(edge_base + edges_before_[blocks]);
        graph_.edge_begin.resize(end);
        graph_.codes.resize((known_ + added_) * words_);
        graph_.parent.resize(known_ + added_);
        // The edges and the new states written where the numbers put them, and the index's entries of the
        // new states made theirs.
        workers_.run(jobs, blocks, [&](std::size_t, std::size_t b) {
            const Candidates& cs = block_candidates_[b];
            const std::size_t first = begin + b * states_per_block;
            std::size_t at = edge_base + edges_before_[b], s = first, i = 0;
            graph_.edge_begin[s] = std::uint32_t(at);
            each_edge(b, [&](std::size_t e, std::uint32_t to) {
                for (; s < first + cs.from[e]; graph_.edge_begin[s] = std::uint32_t(at)) ++s;
                if (!cs.ended[e]) {
                    if (cs.target[i] & first_mark) {
                        std::uint32_t& slot = shards_[shard_of(cs.hash[i])].slots[cs.slot[i]];
                        if (to == no_state) {
                            slot = removed_slot;
                        } else {
                            std::copy_n(&cs.state[i * words_], words_,
                                        &graph_.codes[std::size_t(to) * words_]);
                            graph_.parent[to] = std::uint32_t(s);
                            slot = (to + 1) | tag_of(cs.hash[i]);
                        }
                    }
                    ++i;
                }
                if (to == no_state) return;
                graph_.edge_to[at] = to;
                graph_.edge_code[at] = cs.code[e];
                ++at;
            });
            for (const std::size_t last = std::min(end, first + states_per_block); s + 1 < last;)
                graph_.edge_begin[++s] = std::uint32_t(at);
        });
        if (cut) {
            // The shards' entries entered again without those left out, so that no probe sequence is
            // broken by their slots.
            workers_.run(jobs, shards, [&](std::size_t, std::size_t k) {
                Shard& shard = shards_[k];
                if (std::find(shard.slots.begin(), shard.slots.end(), removed_slot) == shard.slots.end())
                    return;
                std::vector<std::uint32_t> kept;
                for (const std::uint32_t slot : shard.slots)
                    if (slot != empty_slot && slot != removed_slot) kept.push_back(slot);
                std::fill(shard.slots.begin(), shard.slots.end(), empty_slot);
                for (const std::uint32_t slot : kept) place(shard, slot);
                shard.used = kept.size();
            });
        }
        if (over_bound()) {
            graph_.out_of_memory = true;
            return false;
        }
        return true;
    }

    std::size_t bytes_now() const {
        std::size_t b = graph_.codes.bytes() + graph_.parent.bytes() + graph_.edge_begin.bytes() +
                        graph_.edge_to.bytes() + graph_.edge_code.bytes();
        for (const Shard& s : shards_) b += s.slots.capacity() * 4;
        for (const Candidates& c : block_candidates_) b += c.bytes();
        return b + (firsts_before_.capacity() + edges_before_.capacity()) * 8;
    }
    void note_bytes() {
        const std::size_t b = bytes_now();
        graph_.bytes = std::max(graph_.bytes, b);
        if (progress_ != nullptr) {
            progress_->states.store(graph_.size(), std::memory_order_relaxed);
            progress_->bytes.store(b, std::memory_order_relaxed);
        }
    }
    bool over_bound() {
        note_bytes();
        return bytes_now() > limits_.max_bytes;
    }

    const ExploreChapter& chapter_;
    const EntryState& entry_;
    const ExploreLimits& limits_;
    Workers& workers_;
    ExploreProgress* progress_;
    Graph graph_;
    std::size_t words_ = 1;
    std::vector<Explorer*> explorers_;  // each worker's
    std::vector<std::unique_ptr<Explorer>> own_;
    std::vector<WorkerCounts> counts_;
    std::array<Shard, shards> shards_;
    std::vector<Candidates> block_candidates_;
    std::size_t known_ = 0, added_ = 0;  // the states before the slice's new ones, and those kept
    std::vector<std::size_t> firsts_before_, edges_before_;  // by block
};

}  // namespace

Graph build_graph(Explorer& explorer, const ExploreChapter& chapter, const EntryState& entry,
                  const Packed& root, const ExploreLimits& limits, Workers& workers,
                  ExploreProgress* progress) {
    for (const bool every_bit : {false, true}) {
        Search search(explorer, chapter, entry, root, limits, workers, progress, every_bit);
        if (search.run()) return std::move(search.graph());
    }
    return {};  // every bit kept: a state cannot fall outside the coding
}

std::size_t graph_bytes_per_state_at_least() {
    // A code word, the parent, the first edge's place, one slot of the index.
    return 8 + 4 + 4 + 4;
}

}  // namespace morvantis::kit
