// The explorer's threads: every item of every task done once, by a worker the task allows, however the
// tasks follow each other (a thread late for one task must take nothing of the next).
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "kit/explore_workers.h"

namespace morvantis::kit {
namespace {

TEST(ExploreWorkers, EveryItemOfEachTaskOnceByAnAllowedWorker) {
    Workers workers(6);
    std::vector<std::atomic<int>> done(64);
    // Tasks back to back with item and job counts that change each time, a task of one item and of none
    // among them, so that a count or a task of the one before taken late shows.
    for (int round = 0; round < 3000; ++round) {
        const std::size_t items = std::size_t(round * 7 % 65);
        const std::size_t jobs = 1 + std::size_t(round % 6);
        for (auto& d : done) d = 0;
        std::atomic<int> wrong_worker{0};
        workers.run(jobs, items, [&](std::size_t worker, std::size_t item) {
            if (worker >= jobs) ++wrong_worker;
            ++done[item];
        });
        for (std::size_t i = 0; i < done.size(); ++i)
            ASSERT_EQ(done[i], i < items ? 1 : 0) << "item " << i << " of " << items << ", round " << round;
        ASSERT_EQ(wrong_worker, 0) << "round " << round;
    }
}

}  // namespace
}  // namespace morvantis::kit
