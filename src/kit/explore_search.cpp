// The search takes the states in order, a slice at a time. Its workers take the slice's states in blocks
// of 64 and run the engine's steps for each (the costly part); then each takes shards of the state index
// and looks up or enters the slice's candidates of its shards in the candidates' order; then, block by
// block, they count the new states, number them after the earlier blocks' and write the edges, so the
// numbering is the one-core search's.
#include "kit/explore_search.h"

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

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

// Threads that run a task over the items of a range, the calling thread among them. The caller waits
// for the items only, not for every thread: a thread the machine has not yet run simply takes none.
class Workers {
  public:
    explicit Workers(std::size_t count) {
        for (std::size_t w = 1; w < count; ++w) threads_.emplace_back([this, w] { serve(w); });
    }
    ~Workers() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_) t.join();
    }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    void run(std::size_t items, const std::function<void(std::size_t worker, std::size_t item)>& task) {
        auto job = std::make_shared<Job>(task, items);
        {
            std::lock_guard lock(mutex_);
            job_ = job;
            ++generation_;
        }
        wake_.notify_all();
        work(*job, 0);
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return job->done.load() == items; });
        job_.reset();
    }

  private:
    struct Job {
        Job(const std::function<void(std::size_t, std::size_t)>& t, std::size_t n) : task(t), items(n) {}
        const std::function<void(std::size_t, std::size_t)>& task;
        const std::size_t items;
        std::atomic<std::size_t> next{0}, done{0};
    };

    void work(Job& job, std::size_t worker) {
        for (std::size_t i = job.next.fetch_add(1); i < job.items; i = job.next.fetch_add(1)) {
            job.task(worker, i);
            if (job.done.fetch_add(1) + 1 == job.items) {
                std::lock_guard lock(mutex_);
                done_.notify_all();
            }
        }
    }
    void serve(std::size_t worker) {
        std::size_t seen = 0;
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
                if (stopping_) return;
                seen = generation_;
                job = job_;
            }
            if (job) work(*job, worker);
        }
    }

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::shared_ptr<Job> job_;
    std::size_t generation_ = 0;
    bool stopping_ = false;
};

constexpr std::size_t shard_bits = 6;
constexpr std::size_t shards = std::size_t(1) << shard_bits;
constexpr std::size_t states_per_block = 64;
constexpr std::size_t states_per_slice = 32768;
// A slot of the index: a state + 1, or candidate_slot | the candidate that first gave a state new in this
// slice; the top bits hold four bits of the hash, so that most slots that differ are passed over without
// reading the state's code.
constexpr std::uint32_t empty_slot = 0;
constexpr std::uint32_t candidate_slot = std::uint32_t(1) << 27;
constexpr std::uint32_t slot_entry = (candidate_slot << 1) - 1;
constexpr std::uint32_t slot_tag = 0xF0000000u;
static_assert(100'000'000 < candidate_slot, "every state of --max-states fits in a slot");

std::uint32_t tag_of(std::uint64_t hash) {
    return std::uint32_t(hash >> 40) & slot_tag;
}

// One shard of the index of states: open addressing on the code's hash, each slot a state + 1.
struct alignas(64) Shard {  // a cache line of its own: each is a different worker's
    std::vector<std::uint32_t> slots = std::vector<std::uint32_t>(64, empty_slot);
    std::size_t used = 0;
};

// What a slice's picks gave, in the order of the one-core search.
struct alignas(64) Candidates {  // a cache line of its own: each is a different worker's
    std::vector<std::uint32_t> from;
    std::vector<std::uint16_t> code;  // hotspot << 8 | page + 1, as the edge's
    std::vector<std::uint8_t> ended;
    std::vector<std::uint64_t> hash;
    std::vector<std::uint64_t> state;  // words for each candidate that is not an end
    std::vector<std::uint32_t> to;     // the edge's state, once numbered
    void clear() {
        from.clear();
        code.clear();
        ended.clear();
        hash.clear();
        state.clear();
    }
    std::size_t bytes() const {
        return from.capacity() * 4 + to.capacity() * 4 + code.capacity() * 2 + ended.capacity() +
               hash.capacity() * 8 + state.capacity() * 8;
    }
};

class Search {
  public:
    Search(Explorer& explorer, const ExploreChapter& chapter, const EntryState& entry, const Packed& root,
           const ExploreLimits& limits, ExploreProgress* progress, bool every_bit)
        : chapter_(chapter), entry_(entry), limits_(limits), progress_(progress) {
        graph_.coding = StateCoding::of(chapter, root, every_bit);
        words_ = graph_.coding.words;
        explorers_.push_back(&explorer);
        std::vector<std::uint64_t> code(words_);
        graph_.coding.encode(root, code.data());
        add_state(code.data(), 0);
        insert(0, hash_code(code.data(), words_));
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

    // Runs `task` over `items` with up to `jobs` workers, making them (and their explorers) when first
    // needed.
    void spread(std::size_t jobs, std::size_t items,
                const std::function<void(std::size_t, std::size_t)>& task) {
        if (jobs <= 1) {
            for (std::size_t i = 0; i < items; ++i) task(0, i);
            return;
        }
        if (!workers_) {
            while (explorers_.size() < limits_.jobs) {
                own_.push_back(std::make_unique<Explorer>(chapter_, entry_));
                explorers_.push_back(own_.back().get());
            }
            workers_ = std::make_unique<Workers>(limits_.jobs);
        }
        workers_->run(items, task);
    }

    // The picks of states [begin, end): every worker fills the candidates of its blocks.
    bool expand(std::size_t begin, std::size_t end) {
        const std::size_t blocks = (end - begin + states_per_block - 1) / states_per_block;
        block_candidates_.resize(blocks);
        std::atomic<bool> coded{true};
        std::vector<std::uint32_t> end_actors(limits_.jobs, 0);
        spread(jobs_wanted(end - begin), blocks, [&](std::size_t worker, std::size_t b) {
            Explorer& explorer = *explorers_[worker];
            Candidates& out = block_candidates_[b];
            out.clear();
            std::vector<std::uint64_t> code(words_);
            const std::size_t last = std::min(end, begin + (b + 1) * states_per_block);
            for (std::size_t s = begin + b * states_per_block; s < last; ++s) {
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
                    out.from.push_back(std::uint32_t(s));
                    out.code.push_back(std::uint16_t(h << 8 | (page + 1)));
                    out.ended.push_back(step.ended ? 1 : 0);
                    if (step.ended) {
                        for (int a = 1; a <= actor_count; ++a)
                            if (actor_of(step.after, a).page == page_end_marker)
                                end_actors[worker] |= std::uint32_t(1) << a;
                        continue;
                    }
                    if (!graph_.coding.encode(step.after, code.data())) {
                        coded = false;
                        return;
                    }
                    out.hash.push_back(hash_code(code.data(), words_));
                    out.state.insert(out.state.end(), code.begin(), code.end());
                }
            }
        });
        for (const std::uint32_t a : end_actors) graph_.end_actors |= a;
        return coded;
    }

    bool same(std::uint32_t slot, const std::uint64_t* code) const {
        const std::uint64_t* other;
        if (slot & candidate_slot) {
            const auto [b, i] = candidate_at_[slot & slot_entry & ~candidate_slot];
            other = &block_candidates_[b].state[std::size_t(i) * words_];
        } else {
            other = &graph_.codes[std::size_t((slot & slot_entry) - 1) * words_];
        }
        for (std::size_t w = 0; w < words_; ++w)
            if (code[w] != other[w]) return false;
        return true;
    }
    std::uint64_t slot_hash(std::uint32_t slot) const {
        if (slot & candidate_slot) {
            const auto [b, i] = candidate_at_[slot & slot_entry & ~candidate_slot];
            return block_candidates_[b].hash[i];
        }
        return hash_code(&graph_.codes[std::size_t((slot & slot_entry) - 1) * words_], words_);
    }
    // More than four fifths of the slots used once `more` are added: the probes grow long past that.
    static bool too_full(const Shard& shard, std::size_t more) {
        return 5 * (shard.used + more) > 4 * shard.slots.size();
    }
    // An entry put back in its place (the first empty slot from its hash on).
    void place(Shard& shard, std::uint32_t slot) const {
        const std::size_t mask = shard.slots.size() - 1;
        std::size_t at = std::size_t(slot_hash(slot)) & mask;
        while (shard.slots[at] != empty_slot) at = (at + 1) & mask;
        shard.slots[at] = slot;
    }
    void grow(Shard& shard) {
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
    void insert(std::uint32_t state, std::uint64_t hash) {
        Shard& shard = shards_[hash >> (64 - shard_bits)];
        if (too_full(shard, 1)) grow(shard);
        shard.slots[find(shard, hash, &graph_.codes[std::size_t(state) * words_])] =
            (state + 1) | tag_of(hash);
        ++shard.used;
    }

    void add_state(const std::uint64_t* code, std::uint32_t parent) {
        for (std::size_t i = 0; i < words_; ++i) graph_.codes.push_back(code[i]);
        graph_.parent.push_back(parent);
    }

    // The slice's candidates looked up shard by shard (a new state is entered as its first candidate),
    // then numbered in order; false when the memory bound stopped the search.
    bool number(std::size_t begin, std::size_t end) {
        // Where each candidate that is a state lies, and each shard's candidates in order.
        candidate_at_.clear();
        candidate_base_.assign(1, 0);
        for (auto& list : shard_lists_) list.clear();
        for (std::uint32_t b = 0; b < block_candidates_.size(); ++b) {
            candidate_base_.push_back(candidate_base_.back() +
                                      std::uint32_t(block_candidates_[b].hash.size()));
            for (std::uint32_t i = 0; i < block_candidates_[b].hash.size(); ++i) {
                shard_lists_[block_candidates_[b].hash[i] >> (64 - shard_bits)].push_back(
                    std::uint32_t(candidate_at_.size()));
                candidate_at_.push_back({b, i});
            }
        }
        const std::size_t count = candidate_at_.size();
        target_.resize(count);
        slot_at_.resize(count);
        // Looked up: a known state + 1; a new one: candidate_slot | its first candidate.
        spread(std::min(limits_.jobs, jobs_wanted(end - begin)), shards, [&](std::size_t, std::size_t k) {
            Shard& shard = shards_[k];
            // Room for every candidate first, so that a slot found stays where it is for the numbering.
            while (too_full(shard, shard_lists_[k].size())) grow(shard);
            auto& found = shard_found_[k];
            found.clear();
            for (const std::uint32_t c : shard_lists_[k]) {
                const auto [b, i] = candidate_at_[c];
                const Candidates& cs = block_candidates_[b];
                const std::uint64_t* code = &cs.state[std::size_t(i) * words_];
                const std::size_t at = find(shard, cs.hash[i], code);
                if (shard.slots[at] == empty_slot) {
                    shard.slots[at] = candidate_slot | c | tag_of(cs.hash[i]);
                    ++shard.used;
                }
                found.push_back({shard.slots[at] & slot_entry, std::uint32_t(at)});
            }
        });
        // Each worker wrote its own shard's list; the candidates' order is gathered here.
        for (std::size_t k = 0; k < shards; ++k)
            for (std::size_t j = 0; j < shard_lists_[k].size(); ++j) {
                target_[shard_lists_[k][j]] = shard_found_[k][j].first;
                slot_at_[shard_lists_[k][j]] = shard_found_[k][j].second;
            }
        // Numbered in order: the new states (a block's first candidates after the earlier blocks'), then
        // each candidate's state, then the edges and the new states written where the numbers put them.
        const std::size_t blocks = block_candidates_.size();
        const std::size_t jobs = jobs_wanted(end - begin);
        std::vector<std::uint32_t> state_of(count, no_state);
        std::vector<std::size_t> firsts(blocks + 1, 0), edges(blocks + 1, 0);
        spread(jobs, blocks, [&](std::size_t, std::size_t k) {
            for (std::uint32_t c = candidate_base_[k]; c < candidate_base_[k + 1]; ++c)
                if (target_[c] == (candidate_slot | c)) ++firsts[k + 1];
        });
        for (std::size_t k = 0; k < blocks; ++k) firsts[k + 1] += firsts[k];
        const std::size_t known = graph_.size();
        const std::size_t added =
            std::min(firsts[blocks], limits_.max_states - std::min(known, limits_.max_states));
        spread(jobs, blocks, [&](std::size_t, std::size_t k) {
            std::size_t n = known + firsts[k];
            for (std::uint32_t c = candidate_base_[k]; c < candidate_base_[k + 1]; ++c)
                if (target_[c] == (candidate_slot | c)) {
                    state_of[c] = n < known + added ? std::uint32_t(n) : no_state;
                    ++n;
                }
        });
        std::vector<std::uint8_t> left_out(blocks, 0);
        spread(jobs, blocks, [&](std::size_t, std::size_t k) {
            Candidates& cs = block_candidates_[k];
            cs.to.resize(cs.from.size());
            std::uint32_t c = candidate_base_[k];
            for (std::size_t e = 0; e < cs.from.size(); ++e) {
                std::uint32_t to = end_of_chapter;
                if (!cs.ended[e]) {
                    const std::uint32_t t = target_[c];
                    to = !(t & candidate_slot) ? t - 1 : state_of[t & ~candidate_slot];
                    ++c;
                }
                cs.to[e] = to;
                if (to == no_state)
                    left_out[k] = 1;  // left out by the state limit
                else
                    ++edges[k + 1];
            }
        });
        for (std::size_t k = 0; k < blocks; ++k) {
            edges[k + 1] += edges[k];
            if (left_out[k]) graph_.truncated = true;
        }
        const std::size_t edge_base = graph_.edge_count();
        graph_.edge_to.resize(edge_base + edges[blocks]);
        graph_.edge_code.resize(edge_base + edges[blocks]);
        graph_.edge_begin.resize(end);
        graph_.codes.resize((known + added) * words_);
        graph_.parent.resize(known + added);
        spread(jobs, blocks, [&](std::size_t, std::size_t k) {
            const Candidates& cs = block_candidates_[k];
            std::size_t at = edge_base + edges[k];
            std::size_t e = 0, i = 0;
            std::uint32_t c = candidate_base_[k];
            const std::size_t last = std::min(end, begin + (k + 1) * states_per_block);
            for (std::size_t s = begin + k * states_per_block; s < last; ++s) {
                graph_.edge_begin[s] = std::uint32_t(at);
                for (; e < cs.from.size() && cs.from[e] == s; ++e) {
                    if (!cs.ended[e]) {
                        if (target_[c] == (candidate_slot | c) && cs.to[e] != no_state) {
                            std::copy_n(&cs.state[i * words_], words_,
                                        &graph_.codes[std::size_t(cs.to[e]) * words_]);
                            graph_.parent[cs.to[e]] = std::uint32_t(s);
                        }
                        ++c;
                        ++i;
                    }
                    if (cs.to[e] == no_state) continue;
                    graph_.edge_to[at] = cs.to[e];
                    graph_.edge_code[at] = cs.code[e];
                    ++at;
                }
            }
        });
        // The shards' new entries become their states, or leave when the state limit left them out.
        spread(std::min(limits_.jobs, jobs_wanted(end - begin)), shards, [&](std::size_t, std::size_t k) {
            Shard& shard = shards_[k];
            bool removed = false;
            for (const std::uint32_t n : shard_lists_[k]) {
                if (target_[n] != (candidate_slot | n)) continue;
                const auto [b, i] = candidate_at_[n];
                const Candidates& cs = block_candidates_[b];
                std::uint32_t& slot = shard.slots[slot_at_[n]];
                if (state_of[n] != no_state) {
                    slot = (state_of[n] + 1) | tag_of(cs.hash[i]);
                    continue;
                }
                slot = empty_slot;
                --shard.used;
                removed = true;
            }
            if (removed) {
                // Entered again so that no probe sequence is broken by the emptied slots.
                std::vector<std::uint32_t> kept;
                for (const std::uint32_t slot : shard.slots)
                    if (slot != empty_slot) kept.push_back(slot);
                std::fill(shard.slots.begin(), shard.slots.end(), empty_slot);
                for (const std::uint32_t slot : kept) place(shard, slot);
            }
        });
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
        b += candidate_at_.capacity() * 8 + target_.capacity() * 4 * 2 + slot_at_.capacity() * 4;
        for (const auto& list : shard_lists_) b += list.capacity() * 4;
        for (const auto& found : shard_found_) b += found.capacity() * 8;
        return b;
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
    ExploreProgress* progress_;
    Graph graph_;
    std::size_t words_ = 1;
    std::vector<Explorer*> explorers_;
    std::vector<std::unique_ptr<Explorer>> own_;
    std::unique_ptr<Workers> workers_;
    std::array<Shard, shards> shards_;
    std::vector<Candidates> block_candidates_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> candidate_at_;
    std::array<std::vector<std::uint32_t>, shards> shard_lists_;
    std::vector<std::uint32_t> target_;
    std::vector<std::uint32_t> slot_at_;         // where each candidate was found or entered
    std::vector<std::uint32_t> candidate_base_;  // each block's first candidate that is a state
    struct alignas(64) Found : std::vector<std::pair<std::uint32_t, std::uint32_t>> {};
    std::array<Found, shards> shard_found_;  // each shard's candidates' targets and slots
};

}  // namespace

Graph build_graph(Explorer& explorer, const ExploreChapter& chapter, const EntryState& entry,
                  const Packed& root, const ExploreLimits& limits, ExploreProgress* progress) {
    for (const bool every_bit : {false, true}) {
        Search search(explorer, chapter, entry, root, limits, progress, every_bit);
        if (search.run()) return std::move(search.graph());
    }
    return {};  // every bit kept: a state cannot fall outside the coding
}

std::size_t graph_bytes_per_state_at_least() {
    // A code word, the parent, the first edge's place, one slot of the index.
    return 8 + 4 + 4 + 4;
}

}  // namespace morvantis::kit
