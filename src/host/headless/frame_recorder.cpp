#include "host/headless/frame_recorder.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "common/quote_input.h"
#include "host/screen_dump.h"

namespace morvantis::host {

bool FrameRecorder::prepare(std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(directory_, ec);
    if (ec || !std::filesystem::is_directory(directory_)) {
        error = "cannot make the frames directory " + quote_input(directory_, quoted_path_chars);
        return false;
    }
    return true;
}

void FrameRecorder::capture(const machine::Ega& ega) {
    std::array<char, 16> name{};
    std::snprintf(name.data(), name.size(), "%04d.png", ++frames_);
    std::string error;
    if (!write_screen_png(ega, (std::filesystem::path(directory_) / name.data()).string(), error) &&
        first_error_.empty())
        first_error_ = error;
}

bool FrameRecorder::finish(std::string& error) const {
    if (first_error_.empty()) return true;
    error = first_error_;
    return false;
}

}  // namespace morvantis::host
