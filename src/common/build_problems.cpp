#include "common/build_problems.h"

#include "common/read_file.h"

namespace morvantis {

namespace {

// One line is all a window shows; a file larger than this is not one the build wrote.
constexpr std::size_t problems_read_limit = std::size_t(1) << 20;

}  // namespace

std::string first_build_problem(const std::string& directory) {
    const FileRead read = read_bounded_file(directory + "/" + build_problems_name, problems_read_limit);
    if (!read.bytes) return "";
    return read.bytes->substr(0, read.bytes->find('\n'));
}

}  // namespace morvantis
