/*
 * Hands a run's output to the shared writer and keeps one failure flag across the calls. Opening
 * clears the flag and any failed step sets it, so a caller may ignore single results and still
 * learn at close that something went wrong.
 */
#include "host/output_file.h"

#include <cstdarg>
#include <cstdio>

#include "common/quote_input.h"

namespace morvantis::host {

bool OutputFile::open(const std::string& path, std::string& error) {
    path_ = path;
    failed_ = false;
    std::string reason;
    if (!file_.open(path, reason)) {
        error = "cannot write " + quote_input(path, quoted_path_chars) + ": " + reason;
        return false;
    }
    return true;
}

bool OutputFile::write(const void* data, std::size_t size) {
    if (!file_.write(data, size)) failed_ = true;
    return !failed_;
}

bool OutputFile::print(const char* format, ...) {
    char line[256];
    std::va_list arguments;
    va_start(arguments, format);
    const int n = std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    // vsnprintf returns the length the whole text needs, without its ending null: 255 characters
    // fit, 256 do not. A line too long is dropped whole, not written cut.
    if (n < 0 || std::size_t(n) >= sizeof line) {
        failed_ = true;
        return false;
    }
    return write(line, std::size_t(n));
}

bool OutputFile::seek_to_start() {
    if (!file_.seek_to_start()) failed_ = true;
    return !failed_;
}

bool OutputFile::close(std::string& error) {
    if (!file_.is_open()) return !failed_;
    std::string reason;
    if (!file_.commit(reason)) {
        error = "cannot write " + quote_input(path_, quoted_path_chars) + ": " + reason;
        failed_ = true;
        return false;
    }
    return !failed_;
}

}  // namespace morvantis::host
