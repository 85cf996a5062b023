/*
 * Writes the screen as numbered PNG files into one directory and can remove them again. The
 * directory is prepared first, an earlier run's frames may be cleared, and only then are frames
 * captured, since clearing cannot tell this run's files from older ones. The count of frames is
 * also the last number used. A failed write does not stop the captures: the first error is kept
 * for the end.
 */
#include "host/headless/frame_recorder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/quote_input.h"
#include "host/screen_dump.h"

namespace morvantis::host {

namespace {

constexpr int least_digits = 4;

// "0001.png" puts `dot` at 4 and passes; "001.png" puts it at 3 and fails. A name under four
// characters gets 0 and fails before the compare.
bool is_frame_name(const std::string& name) {
    const std::size_t dot = name.size() >= 4 ? name.size() - 4 : 0;
    if (dot < std::size_t(least_digits) || name.compare(dot, 4, ".png") != 0) return false;
    return std::all_of(name.begin(), name.begin() + std::ptrdiff_t(dot),
                       [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

FrameRecorder::FrameRecorder(std::string directory, std::uint32_t most_frames)
    : directory_(std::move(directory)), most_frames_(most_frames) {
    // A most of 250 keeps four digits; 20000 takes five.
    digits_ = std::max(least_digits, int(std::to_string(most_frames).size()));
}

bool FrameRecorder::prepare(std::string& error) {
    namespace fs = std::filesystem;
    const std::string shown = quote_input(directory_, quoted_path_chars);
    std::error_code ec;
    fs::create_directories(directory_, ec);
    if (ec || !fs::is_directory(directory_)) {
        error = "cannot make the frames directory " + shown;
        return false;
    }
    return true;
}

bool FrameRecorder::clear_earlier_frames(std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Only files, and links, that a run would have written: a folder named like a frame is left.
    for (fs::directory_iterator it(directory_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The status is the link's own, so a link to a folder counts as a file and only the link
        // goes.
        if (!is_frame_name(name) || it->symlink_status(ec).type() == fs::file_type::directory) continue;
        // A file already gone gives false without an error, which is no failure.
        if (std::error_code removed; !fs::remove(it->path(), removed) && removed) {
            error = "cannot remove the earlier frame " + quote_input(it->path().string(), quoted_path_chars) +
                    ": " + removed.message();
            return false;
        }
    }
    // Reached with an error when the directory could not be opened or the step to its next entry
    // failed.
    if (ec) {
        error = "cannot read the frames directory " + quote_input(directory_, quoted_path_chars) + ": " +
                ec.message();
        return false;
    }
    return true;
}

std::string FrameRecorder::path_of(std::uint32_t frame) const {
    std::string number = std::to_string(frame);
    number.insert(0, std::size_t(std::max(0, digits_ - int(number.size()))), '0');
    return (std::filesystem::path(directory_) / (number + ".png")).string();
}

bool FrameRecorder::capture(const machine::Ega& ega) {
    if (frames_ == most_frames_) return false;
    std::string error;
    // The number is used up even when the write fails, so a failed frame leaves a gap and later
    // frames keep their numbers.
    if (!write_screen_png(ega, path_of(++frames_), error) && first_error_.empty()) first_error_ = error;
    return true;
}

bool FrameRecorder::finish(std::string& error) const {
    if (first_error_.empty()) return true;
    error = first_error_;
    return false;
}

void FrameRecorder::discard() {
    for (std::uint32_t frame = 1; frame <= frames_; ++frame) {
        std::error_code ec;
        // Errors are ignored: a frame that was never written has nothing to remove.
        std::filesystem::remove(path_of(frame), ec);
    }
    frames_ = 0;
}

}  // namespace morvantis::host
