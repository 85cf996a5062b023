// Writes the fixture data set into a directory: `morvantis-fixture-data DIR`.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "support/fixture_data.h"

int main(int argc, char** argv) {
    // The count is tested first, so argv[1] is only read when it exists. Inside, argc is 2 only
    // for --help, which prints to stdout and returns 0; a wrong count goes to stderr and returns
    // 2.
    if (argc != 2 || std::string(argv[1]) == "--help") {
        std::fprintf(argc == 2 ? stdout : stderr,
                     "Usage: morvantis-fixture-data DIR\n"
                     "Writes the test fixture's data files into DIR (made if missing).\n");
        return argc == 2 ? 0 : 2;
    }
    std::error_code ec;
    // A directory that already exists is no error here.
    std::filesystem::create_directories(argv[1], ec);
    if (ec) {
        std::fprintf(stderr, "morvantis-fixture-data: cannot make %s: %s\n", argv[1], ec.message().c_str());
        return 1;
    }
    std::string error;
    if (!morvantis::testing::write_fixture_data(argv[1], error)) {
        std::fprintf(stderr, "morvantis-fixture-data: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
