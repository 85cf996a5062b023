#include "common/read_file.h"

#include <cerrno>
#include <cstdio>

namespace morvantis {

// Through the C library rather than a stream: a stream's read error is an exception out of the middle of
// the copy, and the callers report errno's reason for a failure.
std::optional<std::string> read_file(const std::filesystem::path& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return std::nullopt;
    std::string bytes;
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, n);
    const bool ok = std::ferror(f) == 0;
    const int reason = errno;
    std::fclose(f);
    if (!ok) {
        errno = reason;
        return std::nullopt;
    }
    return bytes;
}

}  // namespace morvantis
