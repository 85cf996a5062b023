#include "host/reload_watch.h"

#include <optional>
#include <utility>

namespace morvantis::host {

bool ReloadWatch::start(const std::string& directory, std::function<void()> changed, std::string& error) {
    watch_ = std::make_unique<DirectoryWatch>(directory, /*recursive=*/false);
    if (!watch_->ready(error)) return false;
    watcher_ = std::thread([this, changed = std::move(changed)] {
        std::string ignored;
        while (const std::optional<std::set<std::string>> names = watch_->wait_for_change(ignored)) {
            {
                std::lock_guard lock(changed_mutex_);
                changed_.insert(names->begin(), names->end());
            }
            changed();
        }
    });
    return true;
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
    if (watch_) watch_->stop();
    if (watcher_.joinable()) watcher_.join();
}

}  // namespace morvantis::host
