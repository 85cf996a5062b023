/*
 * Writes one text line per recorded tick, such as "5 1193", or "5 -" when the divisor is 0. Write
 * errors are remembered and reported by close.
 */
#include "platform/headless/speaker_log.h"

#include <cinttypes>

namespace morvantis::platform {

SpeakerLog::~SpeakerLog() {
    // Reached with an open file only when close was not called; errors are then lost.
    if (file_ != nullptr) std::fclose(file_);
}

bool SpeakerLog::open(const std::string& path, std::string& error) {
    path_ = path;
    file_ = std::fopen(path.c_str(), "w");
    if (file_ == nullptr) {
        error = "cannot create " + path;
        return false;
    }
    return true;
}

void SpeakerLog::record_tick(std::uint64_t tick, std::uint32_t sounding_divisor) {
    if (file_ == nullptr) return;
    const int n = sounding_divisor == 0
                      ? std::fprintf(file_, "%" PRIu64 " -\n", tick)
                      : std::fprintf(file_, "%" PRIu64 " %" PRIu32 "\n", tick, sounding_divisor);
    if (n < 0) failed_ = true;
}

bool SpeakerLog::close(std::string& error) {
    if (file_ == nullptr) return !failed_;
    const bool closed = std::fclose(file_) == 0;
    // Cleared even after a failed fclose, so the destructor does not close the file twice.
    file_ = nullptr;
    if (!closed || failed_) {
        error = "cannot write " + path_;
        return false;
    }
    return true;
}

}  // namespace morvantis::platform
