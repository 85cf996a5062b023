#include "common/build_problems.h"

#include <unistd.h>

#include <cerrno>

#include "common/read_file.h"

namespace morvantis {

namespace {

// The first line is all a window shows: only the file's start is read, whatever its size, so a file
// that is not the build's (any bytes, one endless line, a huge one) costs no more than one that is.
constexpr std::size_t problem_read_limit = 4096;

}  // namespace

std::string first_build_problem(const std::string& directory) {
    const std::string path = directory + "/" + build_problems_name;
    const OpenedInput in = open_input_file(path.c_str());
    if (in.fd < 0) return "";
    std::string bytes(problem_read_limit, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(in.fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += std::size_t(n);
    }
    ::close(in.fd);
    bytes.resize(got);
    return bytes.substr(0, bytes.find('\n'));
}

}  // namespace morvantis
