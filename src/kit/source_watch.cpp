// The watch of a source tree through Linux's inotify: the thread sleeps in poll() until the kernel
// reports a change, so a watch that sees no edits costs nothing.
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "kit/comic_build.h"

namespace morvantis::kit {

namespace {

constexpr std::uint32_t watched_events =
    IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_DELETE_SELF | IN_ATTRIB;

// An editor's save is several events (a temporary written, renamed over the file, its mode set): they
// are taken as one change once this long passes without another.
constexpr int quiet_ms = 40;

}  // namespace

SourceWatch::SourceWatch(const std::string& source) : source_(source) {
    descriptor_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (descriptor_ < 0) {
        error_ = std::string("cannot watch files: ") + std::strerror(errno);
        return;
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(source, ec)) {
        error_ = source + ": not a directory";
        return;
    }
    watch_tree(source);
}

SourceWatch::~SourceWatch() {
    if (descriptor_ >= 0) close(descriptor_);
}

void SourceWatch::watch_tree(const std::string& directory) {
    if (inotify_add_watch(descriptor_, directory.c_str(), watched_events) < 0) {
        error_ = directory + ": cannot watch: " + std::strerror(errno);
        return;
    }
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory, ec))
        if (entry.is_directory(ec)) inotify_add_watch(descriptor_, entry.path().c_str(), watched_events);
}

bool SourceWatch::ready(std::string& error) const {
    error = error_;
    return error_.empty();
}

bool SourceWatch::wait_for_change(std::string& error) {
    if (!ready(error)) return false;
    alignas(inotify_event) char buffer[16384];
    int timeout = -1;
    bool changed = false;
    for (;;) {
        pollfd p{descriptor_, POLLIN, 0};
        const int n = poll(&p, 1, timeout);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = std::string("cannot watch files: ") + std::strerror(errno);
            return false;
        }
        if (n == 0) return changed;
        const ssize_t got = read(descriptor_, buffer, sizeof buffer);
        if (got <= 0) continue;
        // The folders of each event, found again: a folder made since the last look is watched too.
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if ((event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO)) && event->len > 0)
                rewatch_ = true;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
        changed = true;
        timeout = quiet_ms;
        if (rewatch_) {
            rewatch_ = false;
            watch_tree(source_);
        }
    }
}

}  // namespace morvantis::kit
