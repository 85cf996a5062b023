#pragma once
// The explorer's progress line: on a terminal, what the running chapter has reached, rewritten in place
// twice a second from a thread of its own, so that it keeps coming while a step of the search is slow.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <thread>

#include "kit/explorer.h"

namespace morvantis::kit {

class ExploreProgressLine {
  public:
    // Writes to `out` while it lives; nothing when `on` is false.
    ExploreProgressLine(std::ostream& out, bool on);
    ~ExploreProgressLine();
    ExploreProgressLine(const ExploreProgressLine&) = delete;
    ExploreProgressLine& operator=(const ExploreProgressLine&) = delete;

    // Blanks the line and writes no more; the destructor does it too.
    void stop();
    // The chapter the counters now belong to; they start again from 0.
    void chapter(int n);
    ExploreProgress& counters() { return counters_; }

  private:
    void run();

    std::ostream& out_;
    ExploreProgress counters_;
    std::atomic<int> chapter_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_;
};

}  // namespace morvantis::kit
