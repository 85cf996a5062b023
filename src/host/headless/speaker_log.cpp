#include "host/headless/speaker_log.h"

#include <cinttypes>

namespace morvantis::host {

bool SpeakerLog::open(const std::string& path, std::string& error) {
    return file_.open(path, error);
}

void SpeakerLog::record_tick(std::uint64_t tick, std::uint32_t sounding_divisor) {
    if (!file_.is_open()) return;
    if (sounding_divisor == 0)
        file_.print("%" PRIu64 " -\n", tick);
    else
        file_.print("%" PRIu64 " %" PRIu32 "\n", tick, sounding_divisor);
}

bool SpeakerLog::close(std::string& error) {
    return file_.close(error);
}

}  // namespace morvantis::host
