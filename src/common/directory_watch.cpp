#include "common/directory_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>

namespace morvantis {

namespace {

constexpr std::uint32_t watched_events =
    IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_DELETE_SELF | IN_ATTRIB;

// Long enough to take in an editor's or the kit's whole save; short beside a person's wait for it.
constexpr int quiet_ms = 40;

std::string reason(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

}  // namespace

namespace {

struct Identity {
    bool directory = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

Identity identity_of(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return {};
    return {true, std::uint64_t(status.st_dev), std::uint64_t(status.st_ino)};
}

// Whether a watch could not be added for a reason other than the folder going meanwhile.
bool watch_failed(int wd) {
    return wd < 0 && errno != ENOENT && errno != ENOTDIR;
}

}  // namespace

DirectoryWatch::DirectoryWatch(const std::string& directory, bool recursive)
    : directory_(directory), recursive_(recursive) {
    inotify_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    stop_event_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (inotify_ < 0 || stop_event_ < 0) {
        error_ = reason("cannot watch files");
        return;
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(directory, ec)) {
        error_ = directory + ": not a directory";
        return;
    }
    // "src/" is the folder "src" of "."; "." and "/" have no parent folder to watch for their name.
    std::filesystem::path path = std::filesystem::path(directory).lexically_normal();
    if (!path.has_filename() && path.has_parent_path() && path != path.root_path()) path = path.parent_path();
    const std::string name = path.filename().string();
    if (!name.empty() && name != "." && name != "..") {
        name_ = name;
        const std::string parent = path.has_parent_path() ? path.parent_path().string() : ".";
        parent_watch_ = inotify_add_watch(
            inotify_, parent.c_str(),
            IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
        if (parent_watch_ < 0) {
            error_ = reason(parent + ": cannot watch");
            return;
        }
    }
    const Identity root = identity_of(directory);
    root_device_ = root.device;
    root_inode_ = root.inode;
    watch_tree(directory);
}

DirectoryWatch::~DirectoryWatch() {
    if (inotify_ >= 0) close(inotify_);
    if (stop_event_ >= 0) close(stop_event_);
}

void DirectoryWatch::watch_tree(const std::string& directory) {
    const int wd = inotify_add_watch(inotify_, directory.c_str(), watched_events | IN_MOVE_SELF);
    if (watch_failed(wd)) {
        error_ = reason(directory + ": cannot watch");
        return;
    }
    if (wd < 0) return;
    if (directory == directory_) root_watch_ = wd;
    tree_watches_.insert(wd);
    if (!recursive_) return;
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory, ec)) {
        if (!entry.is_directory(ec)) continue;
        const int sub = inotify_add_watch(inotify_, entry.path().c_str(), watched_events);
        if (watch_failed(sub)) {
            error_ = reason(entry.path().string() + ": cannot watch");
            return;
        }
        if (sub >= 0) tree_watches_.insert(sub);
    }
}

void DirectoryWatch::follow_path(std::set<std::string>& changed) {
    const Identity now = identity_of(directory_);
    const bool same =
        now.directory && root_watch_ >= 0 && now.device == root_device_ && now.inode == root_inode_;
    if (same) return;
    // The old folder's watches report a folder that is no longer at the path.
    for (const int wd : tree_watches_)
        if (wd != parent_watch_) inotify_rm_watch(inotify_, wd);
    tree_watches_.clear();
    root_watch_ = -1;
    root_device_ = now.device;
    root_inode_ = now.inode;
    changed.insert(name_);
    if (!now.directory) return;
    watch_tree(directory_);
    // Everything in the folder now at the path is new to whoever waits on the watch.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(directory_, ec))
        changed.insert(entry.path().filename().string());
}

bool DirectoryWatch::ready(std::string& error) const {
    error = error_;
    return error_.empty();
}

void DirectoryWatch::stop() {
    const std::uint64_t one = 1;
    if (stop_event_ >= 0 && write(stop_event_, &one, sizeof one) < 0) {
        // The counter is full only after 2^64 - 2 stops; one more changes nothing.
    }
}

std::optional<std::set<std::string>> DirectoryWatch::wait_for_change(std::string& error) {
    if (!ready(error)) return std::nullopt;
    alignas(inotify_event) char buffer[16384];
    std::set<std::string> changed;
    // The quiet time runs from the last event of the watched tree: the parent folder's events about
    // other names (a busy /tmp) neither wake the watch nor hold it back.
    std::optional<std::chrono::steady_clock::time_point> quiet_end;
    for (;;) {
        int timeout = -1;
        if (quiet_end) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(*quiet_end - std::chrono::steady_clock::now());
            timeout = int(std::max<std::chrono::milliseconds::rep>(0, left.count()));
        }
        pollfd waits[2] = {{inotify_, POLLIN, 0}, {stop_event_, POLLIN, 0}};
        const int n = poll(waits, 2, timeout);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = reason("cannot watch files");
            return std::nullopt;
        }
        if (waits[1].revents != 0) return std::nullopt;
        if (n == 0) return changed;
        const ssize_t got = read(inotify_, buffer, sizeof buffer);
        if (got <= 0) continue;
        bool new_folder = false;
        bool moved = false;
        bool seen = false;  // an event of the tree or of its path
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            const std::string name = event->len > 0 ? event->name : "";
            if (event->mask & IN_Q_OVERFLOW) {
                // Events were lost: whatever they said, the tree is looked at again.
                new_folder = moved = seen = true;
                changed.insert("");
                continue;
            }
            if (event->wd == parent_watch_ && parent_watch_ >= 0) {
                if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
                    error = directory_ +
                            ": the folder that holds it was moved or removed; the watch cannot "
                            "follow the path any further";
                    return std::nullopt;
                }
                // The parent's other entries are no business of this watch.
                if (name == name_) moved = seen = true;
                continue;
            }
            // Left over from a folder no longer at the path: follow_path reported it as a whole.
            if (!tree_watches_.count(event->wd)) continue;
            seen = true;
            if (event->wd == root_watch_ && (event->mask & (IN_DELETE_SELF | IN_IGNORED))) {
                // A folder made again at the path may get the removed one's inode number.
                root_watch_ = -1;
                moved = true;
            }
            if (event->wd == root_watch_ && (event->mask & IN_MOVE_SELF)) moved = true;
            if (!name.empty()) changed.insert(name);
            if ((event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO))) new_folder = true;
        }
        if (moved) follow_path(changed);
        if (new_folder && recursive_ && root_watch_ >= 0) watch_tree(directory_);
        if (!ready(error)) return std::nullopt;
        if (seen) {
            quiet_end = std::chrono::steady_clock::now() + std::chrono::milliseconds(quiet_ms);
            // A change with no name (the watched folder's own) still counts.
            if (changed.empty()) changed.insert("");
        }
        if (quiet_end && std::chrono::steady_clock::now() >= *quiet_end) return changed;
    }
}

}  // namespace morvantis
