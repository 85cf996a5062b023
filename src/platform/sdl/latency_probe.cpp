/*
 * Measures the time from a key event to the next presented frame, one key at a time, and prints
 * the spread to stderr. It works only when the environment variable is set.
 */
#include "platform/sdl/latency_probe.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace morvantis::platform {

LatencyProbe::LatencyProbe() : enabled_(std::getenv("MORVANTIS_LATENCY_REPORT") != nullptr) {}

void LatencyProbe::key_event() {
    // A key that arrives while another is being timed is not measured, and the first one's start
    // time stands.
    if (!enabled_ || pending_) return;
    pending_ = true;
    key_at_ = SDL_GetPerformanceCounter();
}

void LatencyProbe::game_waits(bool presented, bool key_unfinished) {
    // With no frame presented and the key unfinished, the measurement stays open for a later call.
    if (!pending_) return;
    if (presented) {
        const Uint64 now = SDL_GetPerformanceCounter();
        milliseconds_.push_back(double(now - key_at_) * 1000.0 / double(SDL_GetPerformanceFrequency()));
        pending_ = false;
    } else if (!key_unfinished) {
        pending_ = false;  // the key changed nothing on the screen
    }
}

void LatencyProbe::report() const {
    if (!enabled_) return;
    if (milliseconds_.empty()) {
        std::fprintf(stderr, "latency: no key changed the picture\n");
        return;
    }
    std::vector<double> sorted = milliseconds_;
    std::sort(sorted.begin(), sorted.end());
    // Picks an existing sample without interpolating: of 10 values, the median is index 5 and p99
    // is index 9.
    auto at = [&sorted](double q) { return sorted[std::min(sorted.size() - 1, std::size_t(q * double(sorted.size())))]; };
    std::fprintf(stderr, "latency: key event to frame presented, %zu keys: median %.3f ms, p99 %.3f ms, max %.3f ms\n",
                 sorted.size(), at(0.5), at(0.99), sorted.back());
}

}  // namespace morvantis::platform
