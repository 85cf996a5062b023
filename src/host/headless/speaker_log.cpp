#include "host/headless/speaker_log.h"

namespace morvantis::host {

namespace {

// `value` in decimal, ending just before `end`; returns where it starts. Most ticks fit in 32 bits,
// whose division by ten is a multiplication everywhere, the web build's included.
char* decimal_before(char* end, std::uint64_t value) {
    for (; value > 0xFFFFFFFFu; value /= 10) *--end = char('0' + value % 10);
    auto rest = std::uint32_t(value);
    do *--end = char('0' + rest % 10);
    while ((rest /= 10) != 0);
    return end;
}

}  // namespace

bool SpeakerLog::open(const std::string& path, std::string& error) {
    return file_.open(path, error);
}

void SpeakerLog::record_tick(std::uint64_t tick, std::uint32_t sounding_divisor) {
    if (!file_.is_open()) return;
    // Put together by hand, from its end, rather than printed: a long run writes a line per tick, and
    // formatted printing through the web toolchain's C library was most of such a run's time.
    char line[20 + 1 + 10 + 1];
    char* const end = line + sizeof line;
    char* at = end;
    *--at = '\n';
    if (sounding_divisor == 0)
        *--at = '-';
    else
        at = decimal_before(at, sounding_divisor);
    *--at = ' ';
    at = decimal_before(at, tick);
    file_.write(at, std::size_t(end - at));
}

bool SpeakerLog::close(std::string& error) {
    return file_.close(error);
}

}  // namespace morvantis::host
