#pragma once
// The watch of a directory tree for changes, through Linux's inotify: the caller sleeps in poll()
// until the kernel reports one, so a watch that sees no edits costs nothing. An editor's save is
// several events (a temporary written, renamed over the file, its mode set); they come back as one
// change once a short quiet time has passed without another.
//
// The watch follows the directory's path, not the folder first found there: when the path is given
// another folder (the tree moved away and a copy put in its place, renamed back, removed and made
// again) the watch moves to it and reports a change of every name in it; while nothing is there it
// waits for the path to be made. When even the folder holding the path goes, or the kernel will not
// watch a folder, the watch fails with the reason rather than going deaf.
#include <cstdint>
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
    // After an event that may have given the path another folder: moves the watch to what is there.
    void follow_path(std::set<std::string>& changed);
    std::string directory_;
    bool recursive_ = false;
    int inotify_ = -1;
    int stop_event_ = -1;
    std::string error_;
    std::string name_;            // the path's last part, as its parent folder's events name it
    int parent_watch_ = -1;       // the folder holding the path; -1 when the path has none to watch
    int root_watch_ = -1;         // the folder at the path, -1 while there is none
    std::set<int> tree_watches_;  // the root and every folder under it
    std::uint64_t root_device_ = 0;
    std::uint64_t root_inode_ = 0;
};

}  // namespace morvantis
