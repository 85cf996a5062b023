/*
 * Fills a fixed table of paths in ordinary code and unlinks them from a signal handler.
 * register_temporary() copies a path before it marks the place used, with release order, so the
 * handler's acquire load finds the whole path behind a set flag. unregister_temporary() clears
 * only the flag, and the place can then be taken again.
 */
#include "common/interrupt_cleanup.h"

#include <unistd.h>

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <initializer_list>

namespace morvantis {

namespace {

constexpr int places = 64;

struct Place {
    std::atomic<bool> used{false};
    char path[PATH_MAX] = {};
};

Place registry[places];

extern "C" void remove_temporaries_and_exit(int signal_number) {
    for (Place& place : registry) {
        if (place.used.load(std::memory_order_acquire)) ::unlink(place.path);
    }
    ::_exit(128 + signal_number);
}

sigset_t cleanup_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, signal_number);
    return set;
}

}  // namespace

CleanupSignalsHeld::CleanupSignalsHeld() {
    const sigset_t held = cleanup_signals();
    ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

// Puts back the mask found at construction instead of unblocking, so signals the caller had
// already blocked stay blocked.
CleanupSignalsHeld::~CleanupSignalsHeld() {
    ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

void install_interrupt_cleanup() {
    struct sigaction action {};
    action.sa_handler = remove_temporaries_and_exit;
    // Holds other signals back while the handler runs, so a second one cannot interrupt it.
    sigfillset(&action.sa_mask);
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal_number, &action, nullptr);
}

int register_temporary(const char* path) {
    const std::size_t length = std::strlen(path);
    if (length >= PATH_MAX) return -1;
    for (int i = 0; i < places; ++i) {
        Place& place = registry[i];
        if (place.used.load(std::memory_order_relaxed)) continue;
        std::memcpy(place.path, path, length + 1);
        place.used.store(true, std::memory_order_release);
        return i;
    }
    return -1;
}

void unregister_temporary(int place) {
    // The -1 of a failed registration may be passed in and does nothing.
    if (place >= 0 && place < places) registry[place].used.store(false, std::memory_order_release);
}

}  // namespace morvantis
