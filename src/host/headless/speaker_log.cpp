#include "host/headless/speaker_log.h"

namespace morvantis::host {

namespace {

constexpr std::size_t longest_line = 20 + 1 + 10 + 1;  // "18446744073709551615 4294967295\n"

// `value` in decimal at `out`; returns the end. The digits go in from the last: most ticks fit in 32
// bits, whose division by ten is a multiplication everywhere, the web build's included.
char* put_decimal(char* out, std::uint64_t value) {
    std::size_t digits = 1;
    for (std::uint64_t power = 10; digits < 20 && value >= power; power *= 10) ++digits;
    char* const end = out + digits;
    char* at = end;
    for (; value > 0xFFFFFFFFu; value /= 10) *--at = char('0' + value % 10);
    auto rest = std::uint32_t(value);
    do *--at = char('0' + rest % 10);
    while ((rest /= 10) != 0);
    return end;
}

}  // namespace

bool SpeakerLog::open(const std::string& path, std::string& error) {
    used_ = 0;
    return file_.open(path, error);
}

void SpeakerLog::record_tick(std::uint64_t tick, std::uint32_t sounding_divisor) {
    if (!file_.is_open()) return;
    // Put together by hand, in a run of lines handed on together, rather than printed a line at a
    // time: a long run writes a line per tick, and formatted printing through the web toolchain's C
    // library was most of such a run's time.
    if (pending_.size() - used_ < longest_line) flush();
    char* const start = pending_.data() + used_;
    char* at = put_decimal(start, tick);
    *at++ = ' ';
    if (sounding_divisor == 0)
        *at++ = '-';
    else
        at = put_decimal(at, sounding_divisor);
    *at++ = '\n';
    used_ += std::size_t(at - start);
}

void SpeakerLog::flush() {
    file_.write(pending_.data(), used_);
    used_ = 0;
}

bool SpeakerLog::close(std::string& error) {
    if (file_.is_open()) flush();
    return file_.close(error);
}

}  // namespace morvantis::host
