#include "host/headless/speaker_log.h"

#include <charconv>

namespace morvantis::host {

namespace {

constexpr std::size_t longest_line = 20 + 1 + 10 + 1;  // "18446744073709551615 4294967295\n"

}  // namespace

bool SpeakerLog::open(const std::string& path, std::string& error) {
    used_ = 0;
    return file_.open(path, error);
}

void SpeakerLog::record_tick(std::uint64_t tick, std::uint32_t sounding_divisor) {
    if (!file_.is_open()) return;
    // Put together in a run of lines handed on together, rather than printed a line at a
    // time: a long run writes a line per tick, and formatted printing through the web toolchain's C
    // library was most of such a run's time.
    if (pending_.size() - used_ < longest_line) flush();
    char* const start = pending_.data() + used_;
    char* const limit = start + longest_line;
    char* at = std::to_chars(start, limit, tick).ptr;
    *at++ = ' ';
    if (sounding_divisor == 0)
        *at++ = '-';
    else
        at = std::to_chars(at, limit, sounding_divisor).ptr;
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
