#pragma once
// The explorer's threads, kept for a whole chapter: the search's phases and the findings' passes each hand
// them a task over a range of items. Between tasks a thread spins a little before it sleeps, so that the
// search's short phases, a few hundred microseconds apart, do not wait for threads to wake.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace morvantis::kit {

class Workers {
  public:
    using Task = std::function<void(std::size_t worker, std::size_t item)>;

    // Up to `count` workers, the calling thread the first of them (worker 0); the others start when a
    // task first wants them.
    explicit Workers(std::size_t count) : count_(count == 0 ? 1 : count) {}
    ~Workers();
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    std::size_t count() const { return count_; }
    // Runs `task` over items 0 to `items` - 1 on up to `jobs` workers (on the calling thread alone when
    // `jobs` is 1); returns when every item is done. The items go to whichever worker comes first, so a
    // thread the machine has not run holds up none but the item it took.
    void run(std::size_t jobs, std::size_t items, const Task& task);

  private:
    void work(std::size_t worker, std::uint64_t claim);
    void serve(std::size_t worker);

    std::size_t count_;
    std::vector<std::thread> threads_;
    // The current task: its generation in the high half of `claim_` and its next item in the low half,
    // taken by compare-and-swap, so that a thread late for one task takes no item of the next.
    alignas(64) std::atomic<std::uint64_t> claim_{0};
    std::atomic<const Task*> task_{nullptr};
    std::atomic<std::uint32_t> items_{0};
    std::atomic<std::uint32_t> wanted_{0};  // the workers a task may use: 1 + the highest worker's number
    alignas(64) std::atomic<std::uint32_t> done_{0};
    alignas(64) std::atomic<std::uint32_t> generation_{0};  // waited on by the sleeping threads
    std::atomic<bool> stopping_{false};
};

}  // namespace morvantis::kit
