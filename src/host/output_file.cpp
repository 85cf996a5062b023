#include "host/output_file.h"

#include <cstdarg>

namespace morvantis::host {

OutputFile::~OutputFile() {
    if (file_ != nullptr) std::fclose(file_);
}

bool OutputFile::open(const std::string& path, const char* mode, std::string& error) {
    path_ = path;
    file_ = std::fopen(path.c_str(), mode);
    if (file_ == nullptr) {
        error = "cannot create " + path;
        return false;
    }
    return true;
}

bool OutputFile::note(bool ok) {
    if (!ok) failed_ = true;
    return ok;
}

bool OutputFile::write(const void* data, std::size_t size) {
    return note(std::fwrite(data, 1, size, file_) == size);
}

bool OutputFile::print(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    const int n = std::vfprintf(file_, format, arguments);
    va_end(arguments);
    return note(n >= 0);
}

bool OutputFile::flush() {
    return note(std::fflush(file_) == 0);
}

bool OutputFile::seek_to_start() {
    return note(std::fseek(file_, 0, SEEK_SET) == 0);
}

bool OutputFile::close(std::string& error) {
    if (file_ == nullptr) return !failed_;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!closed || failed_) {
        error = "cannot write " + path_;
        return false;
    }
    return true;
}

}  // namespace morvantis::host
