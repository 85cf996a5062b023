#pragma once
// --reload's watch of the data directory: a thread sleeps in the directory's watch and gathers the
// names of what changed until the front end takes them, telling it at each change. The front end
// decides when to reload (only while the game waits for a key) and may hand names back for later.
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "common/directory_watch.h"

namespace morvantis::host {

class ReloadWatch final {
  public:
    ReloadWatch() = default;
    ~ReloadWatch() { stop(); }
    ReloadWatch(const ReloadWatch&) = delete;
    ReloadWatch& operator=(const ReloadWatch&) = delete;

    // Watches `directory`; `changed` runs on the watch's thread after each change. False, with the
    // reason, when the directory cannot be watched.
    bool start(const std::string& directory, std::function<void()> changed, std::string& error);
    // The first problem of the last build of the directory (common/build_problems.h), empty when it had
    // none: read at the start and whenever the build rewrites it.
    std::string build_problem();
    // The names changed since the last take, and none from now; the build's problems file is not one.
    std::set<std::string> take();
    // Names taken that a reload could not use yet.
    void put_back(const std::set<std::string>& names);
    void stop();

  private:
    std::unique_ptr<DirectoryWatch> watch_;
    std::thread watcher_;
    std::mutex changed_mutex_;
    std::set<std::string> changed_;  // under changed_mutex_
    std::string build_problem_;      // under changed_mutex_
};

}  // namespace morvantis::host
