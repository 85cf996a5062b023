// The whole-file reader that the programs, the kit, the tests and the fuzz replay share.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/read_file.h"
#include "support/test_rig.h"

namespace morvantis {
namespace {

TEST(ReadFile, GivesEveryByteBackWhateverTheSize) {
    testing::TempDir dir;
    // Sizes around the reader's 4096-byte chunks; every byte value, NUL, CR LF and 0x1A among them.
    for (const std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(4095), std::size_t(4096),
                                   std::size_t(4097), std::size_t(3 * 4096 + 17)}) {
        SCOPED_TRACE(size);
        std::vector<std::uint8_t> bytes(size);
        for (std::size_t i = 0; i < size; ++i) bytes[i] = std::uint8_t(i * 7 + i / 256);
        dir.write("file", bytes);
        const std::optional<std::string> read = read_file(dir.path() / "file");
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(std::vector<std::uint8_t>(read->begin(), read->end()), bytes);
    }
}

TEST(ReadFile, NothingForWhatCannotBeOpenedOrRead) {
    testing::TempDir dir;
    const std::string missing = (dir.path() / "missing").string();
    EXPECT_FALSE(read_file(missing).has_value());
    EXPECT_EQ(read_bounded_file(missing, 10).problem, std::strerror(ENOENT));
    // A directory would open as a file; it is refused before any read.
    EXPECT_FALSE(read_file(dir.path()).has_value());
    EXPECT_EQ(read_bounded_file(dir.path().string(), 10).problem, "is a directory, not a regular file");
}

}  // namespace
}  // namespace morvantis
