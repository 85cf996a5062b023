#pragma once
// The watch of a directory tree for changes, through Linux's inotify: the caller sleeps in poll()
// until the kernel reports one, so a watch that sees no edits costs nothing. An editor's save is
// several events (a temporary written, renamed over the file, its mode set); they come back as one
// change once a short quiet time has passed without another.
#include <optional>
#include <set>
#include <string>

namespace morvantis {

class DirectoryWatch final {
  public:
    // `recursive`: the folders under `directory` too, and those made later.
    DirectoryWatch(const std::string& directory, bool recursive);
    ~DirectoryWatch();
    DirectoryWatch(const DirectoryWatch&) = delete;
    DirectoryWatch& operator=(const DirectoryWatch&) = delete;

    // False, with the reason, when the directory cannot be watched.
    bool ready(std::string& error) const;
    // Blocks until something changes (a file written, made, moved or removed), then gives the names
    // of what changed, each as the directory entry's own name. nullopt once stop() was called, or
    // when the watch failed (`error` then says why).
    std::optional<std::set<std::string>> wait_for_change(std::string& error);
    // Ends a wait_for_change() running on another thread, and every later one. Safe from any thread.
    void stop();

  private:
    void watch_tree(const std::string& directory);
    std::string directory_;
    bool recursive_ = false;
    int inotify_ = -1;
    int stop_event_ = -1;
    std::string error_;
};

}  // namespace morvantis
