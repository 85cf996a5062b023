/*
 * Gathers inotify's events into sets of changed names. The constructor opens an inotify descriptor
 * and an eventfd and places the watches; a failure is kept in error_, which wait_for_change()
 * looks at before it polls. The wait sleeps on both descriptors with no time limit until the first
 * event, then returns once 40 ms pass without another. stop() writes to the eventfd, which is not
 * read back, so it stays readable and ends later waits too.
 */
#include "common/directory_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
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
    watch_tree(directory);
}

DirectoryWatch::~DirectoryWatch() {
    if (inotify_ >= 0) close(inotify_);
    if (stop_event_ >= 0) close(stop_event_);
}

// An inotify watch covers one directory, not the folders below it, so a recursive watch adds one
// for each. Walking the tree again does no harm: a path already watched keeps its existing watch.
// Failure on the top folder sets error_; a subfolder that cannot be watched is passed over.
void DirectoryWatch::watch_tree(const std::string& directory) {
    if (inotify_add_watch(inotify_, directory.c_str(), watched_events) < 0) {
        error_ = reason(directory + ": cannot watch");
        return;
    }
    if (!recursive_) return;
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory, ec))
        if (entry.is_directory(ec)) inotify_add_watch(inotify_, entry.path().c_str(), watched_events);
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
    int timeout = -1;
    for (;;) {
        pollfd waits[2] = {{inotify_, POLLIN, 0}, {stop_event_, POLLIN, 0}};
        const int n = poll(waits, 2, timeout);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = reason("cannot watch files");
            return std::nullopt;
        }
        // Looked at before the timeout and the events, so a stop drops the names gathered so far.
        if (waits[1].revents != 0) return std::nullopt;
        if (n == 0) return changed;
        const ssize_t got = read(inotify_, buffer, sizeof buffer);
        if (got <= 0) continue;
        bool new_folder = false;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0) changed.insert(event->name);
            if ((event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO))) new_folder = true;
            // Records vary in length: with a 16-byte header and a len of 16, the next starts 32
            // bytes on.
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
        if (new_folder && recursive_) watch_tree(directory_);
        timeout = quiet_ms;
        // A change with no name (the watched folder's own) still counts.
        if (changed.empty()) changed.insert("");
    }
}

}  // namespace morvantis
