/*
 * Times one keystroke at a time, using SDL's performance counter. The first key event starts a
 * measurement, presenting stamps the start of the present, and game_waits either stores both
 * durations or drops the measurement. Further key events are ignored while one is pending. The
 * report reduces the stored durations to median, 99th percentile and maximum.
 */
#include "host/sdl/latency_probe.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace morvantis::host {

namespace {

double milliseconds(Uint64 from, Uint64 to) {
    return double(to - from) * 1000.0 / double(SDL_GetPerformanceFrequency());
}

struct Spread {
    double median = 0, p99 = 0, max = 0;
};

Spread spread(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // Takes the value at index q * n, rounded down and capped at the last: of 4 sorted values the
    // median is index 2, of 50 the 0.99 point is index 49. The list must not be empty, since
    // size() - 1 would wrap; report returns before that.
    auto at = [&values](double q) {
        return values[std::min(values.size() - 1, std::size_t(q * double(values.size())))];
    };
    return Spread{at(0.5), at(0.99), values.back()};
}

}  // namespace

LatencyProbe::LatencyProbe() : enabled_(std::getenv("MORVANTIS_LATENCY_REPORT") != nullptr) {}

void LatencyProbe::key_event() {
    if (!enabled_ || pending_) return;
    pending_ = true;
    key_at_ = SDL_GetPerformanceCounter();
}

void LatencyProbe::presenting() {
    if (pending_) presenting_at_ = SDL_GetPerformanceCounter();
}

void LatencyProbe::game_waits(bool presented, bool key_unfinished) {
    // With nothing presented and bytes still to come, the measurement stays pending and keeps its
    // first key time.
    if (!pending_) return;
    if (presented) {
        const Uint64 now = SDL_GetPerformanceCounter();
        total_ms_.push_back(milliseconds(key_at_, now));
        present_ms_.push_back(milliseconds(presenting_at_, now));
        pending_ = false;
    } else if (!key_unfinished) {
        pending_ = false;  // the key changed nothing on the screen
    }
}

void LatencyProbe::report() const {
    if (!enabled_) return;
    if (total_ms_.empty()) {
        std::fprintf(stderr, "latency: no key changed the picture\n");
        return;
    }
    const Spread total = spread(total_ms_), present = spread(present_ms_);
    std::fprintf(stderr,
                 "latency: key event to frame presented, %zu keys: median %.3f ms, p99 %.3f ms, max %.3f ms\n"
                 "latency: of which presenting the frame: median %.3f ms, p99 %.3f ms, max %.3f ms\n",
                 total_ms_.size(), total.median, total.p99, total.max, present.median, present.p99,
                 present.max);
}

}  // namespace morvantis::host
