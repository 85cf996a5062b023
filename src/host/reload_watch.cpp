/*
 * Gathers changed file names on a thread of its own, into a set the callers share with it under
 * changed_mutex_. start() launches the thread, take() empties the set and put_back() merges names
 * in again. stop() ends the wait and joins the thread.
 */
#include "host/reload_watch.h"

#include <optional>
#include <utility>

#include "common/build_problems.h"

namespace morvantis::host {

bool ReloadWatch::start(const std::string& directory, std::function<void()> changed, std::string& error) {
    watch_ = std::make_unique<DirectoryWatch>(directory, /*recursive=*/false);
    if (!watch_->ready(error)) return false;
    build_problem_ = first_build_problem(directory);
    watcher_ = std::thread([this, directory, changed = std::move(changed)] {
        std::string ignored;
        while (std::optional<std::set<std::string>> names = watch_->wait_for_change(ignored)) {
            const bool problems = names->erase(build_problems_name) > 0;
            // Read before the lock is taken, so take() and build_problem() do not wait for the
            // disk.
            const std::string problem = problems ? first_build_problem(directory) : "";
            {
                std::lock_guard lock(changed_mutex_);
                changed_.insert(names->begin(), names->end());
                if (problems) build_problem_ = problem;
            }
            // The lock is released by now, so the callback may itself call take().
            changed();
        }
    });
    return true;
}

std::string ReloadWatch::build_problem() {
    std::lock_guard lock(changed_mutex_);
    return build_problem_;
}

std::set<std::string> ReloadWatch::take() {
    std::set<std::string> names;
    std::lock_guard lock(changed_mutex_);
    names.swap(changed_);
    return names;
}

void ReloadWatch::put_back(const std::set<std::string>& names) {
    std::lock_guard lock(changed_mutex_);
    changed_.insert(names.begin(), names.end());
}

void ReloadWatch::stop() {
    // The thread's loop ends only when its wait returns nothing, so the watch is stopped before
    // the join.
    if (watch_) watch_->stop();
    if (watcher_.joinable()) watcher_.join();
}

}  // namespace morvantis::host
