#include "kit/explore_workers.h"

#include <algorithm>

namespace morvantis::kit {

namespace {

// How often a waiting thread looks again before it sleeps: some tens of microseconds.
constexpr int spins_before_sleep = 4000;

void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace

Workers::~Workers() {
    stopping_.store(true);
    generation_.fetch_add(1);
    generation_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void Workers::run(std::size_t jobs, std::size_t items, const Task& task) {
    jobs = std::min(jobs, count_);
    if (jobs <= 1 || items <= 1) {
        for (std::size_t i = 0; i < items; ++i) task(0, i);
        return;
    }
    while (threads_.size() + 1 < jobs) {
        const std::size_t w = threads_.size() + 1;
        threads_.emplace_back([this, w] { serve(w); });
    }
    // The new generation is closed (no item left) while its task is written, so that no thread still
    // looking at the last task takes an item of this one with the last one's count.
    const std::uint64_t generation = (claim_.load() >> 32) + 1;
    claim_.store(generation << 32 | 0xFFFFFFFFu);
    task_.store(&task, std::memory_order_release);
    items_.store(std::uint32_t(items), std::memory_order_release);
    wanted_.store(std::uint32_t(jobs), std::memory_order_release);
    done_.store(0, std::memory_order_release);
    claim_.store(generation << 32, std::memory_order_release);
    generation_.fetch_add(1, std::memory_order_release);
    generation_.notify_all();
    work(0, generation << 32);
    for (int spin = 0; done_.load(std::memory_order_acquire) != items; ++spin) {
        if (spin < spins_before_sleep) {
            relax();
            continue;
        }
        const std::uint32_t done = done_.load(std::memory_order_acquire);
        if (done != items) done_.wait(done, std::memory_order_acquire);
    }
}

// Takes items of the task whose claim was read as `claim` until none is left or another task began.
void Workers::work(std::size_t worker, std::uint64_t claim) {
    const Task* task = task_.load(std::memory_order_acquire);
    const std::uint32_t items = items_.load(std::memory_order_acquire);
    if (worker >= wanted_.load(std::memory_order_acquire)) return;
    const std::uint64_t generation = claim >> 32;
    for (;;) {
        if ((claim >> 32) != generation || std::uint32_t(claim) >= items) return;
        if (!claim_.compare_exchange_weak(claim, claim + 1, std::memory_order_acq_rel)) continue;
        (*task)(worker, std::uint32_t(claim));
        if (done_.fetch_add(1, std::memory_order_acq_rel) + 1 == items) done_.notify_one();
        claim = claim_.load(std::memory_order_acquire);
    }
}

void Workers::serve(std::size_t worker) {
    std::uint32_t seen = 0;
    for (;;) {
        std::uint32_t now = generation_.load(std::memory_order_acquire);
        for (int spin = 0; now == seen && spin < spins_before_sleep; ++spin) {
            relax();
            now = generation_.load(std::memory_order_acquire);
        }
        if (now == seen) {
            generation_.wait(seen, std::memory_order_acquire);
            continue;
        }
        seen = now;
        if (stopping_.load()) return;
        work(worker, claim_.load(std::memory_order_acquire));
    }
}

}  // namespace morvantis::kit
