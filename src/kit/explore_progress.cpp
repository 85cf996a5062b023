/*
 * Redraws one terminal line from a thread of its own until stopped. The search stores its counts
 * in counters_, chapter() resets them, and run() reads them as relaxed atomics, so one line may
 * mix values of slightly different moments. The mutex guards done_, which stop() sets before it
 * wakes and joins the thread.
 */
#include "kit/explore_progress.h"

#include <algorithm>
#include <chrono>
#include <string>

namespace morvantis::kit {

namespace {

constexpr auto interval = std::chrono::milliseconds(500);

}  // namespace

ExploreProgressLine::ExploreProgressLine(std::ostream& out, bool on) : out_(out) {
    if (on) thread_ = std::thread([this] { run(); });
}

ExploreProgressLine::~ExploreProgressLine() {
    stop();
}

void ExploreProgressLine::stop() {
    // Nothing to join when the line was off or is already stopped, so the destructor may call this
    // again.
    if (!thread_.joinable()) return;
    {
        // Set under the lock, or the wake could fall between run's test of done_ and its wait, and
        // be missed until the interval ends.
        std::lock_guard lock(mutex_);
        done_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void ExploreProgressLine::chapter(int n) {
    counters_.states.store(0, std::memory_order_relaxed);
    counters_.bytes.store(0, std::memory_order_relaxed);
    chapter_.store(n, std::memory_order_relaxed);
}

void ExploreProgressLine::run() {
    std::size_t width = 0;  // of the line on the terminal, to blank what a shorter one leaves
    std::size_t last_states = 0;
    int last_chapter = -1;
    auto last_time = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, interval, [this] { return done_; })) {
        const auto now = std::chrono::steady_clock::now();
        const int chapter = chapter_.load(std::memory_order_relaxed);
        const std::size_t states = counters_.states.load(std::memory_order_relaxed);
        const std::size_t bytes = counters_.bytes.load(std::memory_order_relaxed);
        if (chapter != last_chapter) last_states = 0;
        const double seconds = std::chrono::duration<double>(now - last_time).count();
        // A count that fell gives 0 rather than wrapping round. 52000 states after 50000 half a
        // second ago is 4000 states/s.
        const double rate = states >= last_states && seconds > 0 ? double(states - last_states) / seconds : 0;
        // Bytes round up to a whole MB: a single byte shows as 1 MB.
        std::string line = "explore: chapter " + std::to_string(chapter) + ", " + std::to_string(states) +
                           " states, " + std::to_string(std::size_t(rate)) + " states/s, " +
                           std::to_string((bytes + (1 << 20) - 1) >> 20) + " MB";
        const std::size_t length = line.size();
        if (length < width) line.append(width - length, ' ');
        width = std::max(width, length);
        out_ << '\r' << line << std::flush;
        last_states = states;
        last_chapter = chapter;
        last_time = now;
    }
    if (width > 0) out_ << '\r' << std::string(width, ' ') << '\r' << std::flush;
}

}  // namespace morvantis::kit
