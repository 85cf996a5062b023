#include "host/headless/standard_input_lines.h"

#include <unistd.h>

#include <cerrno>

#include "common/read_file.h"

namespace morvantis::host {

std::optional<std::string> StandardInputLines::next() {
    std::string line;
    for (;;) {
        if (at_ == filled_) {
            const ssize_t n = ::read(STDIN_FILENO, buffer_.data(), buffer_.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return line.empty() ? std::nullopt : std::optional<std::string>(line);
            at_ = 0;
            filled_ = std::size_t(n);
        }
        const char c = buffer_[at_++];
        if (c == '\n') return line;
        // Past the cap the rest of the line is dropped and the line made one that fails to parse.
        if (line.size() < default_read_limit)
            line += c;
        else if (line.back() != '\x01')
            line.back() = '\x01';
    }
}

}  // namespace morvantis::host
