// The shared reader and writer of both programs, and the quoting of input in their messages.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/quote_input.h"
#include "common/read_file.h"
#include "common/replace_file.h"
#include "support/test_rig.h"

namespace morvantis {
namespace {

namespace fs = std::filesystem;

// Checks quote_input, which makes raw bytes printable and short, read_bounded_file, which gives
// either bytes or a problem text, and the file replacement, which writes under a temporary name
// first. The file tests build real links, directories and a FIFO in a temporary directory; those
// for replacement also list it, so a leftover name fails them. Failures come back as text, which
// is compared word for word.
TEST(QuoteInput, EscapesControlBytesAndCutsLongText) {
    struct Case {
        std::string text;
        std::string shown;
    };
    // The length 3 keeps the zero byte inside the string, which would otherwise end there. The cut
    // comes after 60 characters: 60 pass whole, 61 become 60 and three dots, and 10 MiB give no
    // more than that.
    const std::vector<Case> cases = {
        {"Enter", "Enter"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
        {"back\\slash", "back\\\\slash"},
        {"\x7f\xff", "\\x7f\\xff"},
        {std::string(60, 'x'), std::string(60, 'x')},
        {std::string(61, 'x'), std::string(60, 'x') + "..."},
        {std::string(10u << 20, 'y'), std::string(60, 'y') + "..."},
    };
    for (const Case& c : cases) EXPECT_EQ(quote_input(c.text), c.shown) << c.shown;
}

TEST(ReadBoundedFile, ReadsARegularFileWithinItsLimitAndRefusesAnythingElse) {
    testing::TempDir dir;
    dir.write("ten", std::vector<std::uint8_t>(10, 'a'));
    ::mkfifo(dir.file("fifo").c_str(), 0644);
    // The link's target is relative to the directory that holds the link, not to the working
    // directory.
    fs::create_symlink("ten", dir.path() / "link");
    struct Case {
        std::string path;
        std::size_t limit;
        std::string problem;  // empty: read whole
    };
    // The limit is inclusive: ten bytes pass with 10 and are refused with 9. The FIFO has no
    // writer, so a plain blocking open would hang here, and /dev/zero has no end; both have to be
    // refused by their kind.
    const std::vector<Case> cases = {
        {dir.file("ten"), 10, ""},
        {dir.file("link"), 10, ""},
        {dir.file("ten"), 9, "is larger than 9 bytes, more than such a file can hold"},
        {dir.file("fifo"), 10, "is a FIFO, not a regular file"},
        {dir.path().string(), 10, "is a directory, not a regular file"},
        {"/dev/zero", 10, "is a device, not a regular file"},
        {dir.file("absent"), 10, "No such file or directory"},
    };
    for (const Case& c : cases) {
        const FileRead read = read_bounded_file(c.path, c.limit);
        EXPECT_EQ(read.problem, c.problem) << c.path;
        EXPECT_EQ(read.bytes.has_value(), c.problem.empty()) << c.path;
        if (read.bytes) {
            EXPECT_EQ(*read.bytes, std::string(10, 'a'));
        }
    }
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string text_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Links are followed to the file they name, wherever it is and whether or not it is there yet; the
// link stays a link and the file keeps its permissions.
TEST(ReplacementFile, WritesThroughLinksAndKeepsThemAndThePermissions) {
    testing::TempDir dir;
    fs::create_directory(dir.path() / "sub");
    std::ofstream(dir.path() / "sub" / "target") << "old";
    ::chmod(dir.file("sub/target").c_str(), 0600);
    fs::create_symlink("sub/target", dir.path() / "relative");
    // Two hops: chained leads to relative, which leads to sub/target.
    fs::create_symlink("relative", dir.path() / "chained");
    fs::create_symlink(dir.file("sub/new"), dir.path() / "dangling");
    fs::create_symlink("loop", dir.path() / "loop");

    std::string error;
    ASSERT_TRUE(write_whole_file(dir.file("chained"), "new", error)) << error;
    EXPECT_EQ(text_of(dir.path() / "sub" / "target"), "new");
    EXPECT_TRUE(fs::is_symlink(dir.path() / "chained"));
    // A rename onto a link's own name would have put a plain file in its place.
    EXPECT_TRUE(fs::is_symlink(dir.path() / "relative"));
    EXPECT_EQ(fs::status(dir.path() / "sub" / "target").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);

    ASSERT_TRUE(write_whole_file(dir.file("dangling"), "made", error, Durability::synced)) << error;
    EXPECT_EQ(text_of(dir.path() / "sub" / "new"), "made");
    EXPECT_TRUE(fs::is_symlink(dir.path() / "dangling"));

    EXPECT_FALSE(write_whole_file(dir.file("loop"), "x", error));
    EXPECT_EQ(error, "Too many levels of symbolic links");
    EXPECT_FALSE(write_whole_file(dir.file("sub"), "x", error));
    EXPECT_EQ(error, "is a directory, not a regular file");

    const std::vector<std::string> expected = {"chained", "dangling", "loop", "relative", "sub"};
    // Neither the two writes nor the two refusals may leave a temporary behind, here or in sub.
    EXPECT_EQ(testing::files_in(dir.path()), expected);
    const std::vector<std::string> in_sub = {"new", "target"};
    EXPECT_EQ(testing::files_in(dir.path() / "sub"), in_sub);
}

// An output abandoned, or one whose writer goes away without committing, leaves the old file as it was
// and no temporary; until the commit the temporary is the only new name.
TEST(ReplacementFile, AnUncommittedOutputLeavesTheOldFile) {
    testing::TempDir dir;
    std::ofstream(dir.path() / "out") << "old";
    {
        // Nothing commits before the block ends, so the temporary has to go when this object is
        // destroyed.
        ReplacementFile file;
        std::string error;
        ASSERT_TRUE(file.open(dir.file("out"), error)) << error;
        EXPECT_TRUE(file.write("new bytes", 9));
        const std::vector<std::string> names = testing::files_in(dir.path());
        // Fatal, because names[0] is read next; the leading dot sorts before 'o', which puts the
        // temporary ahead of out.
        ASSERT_EQ(names.size(), 2u);
        EXPECT_TRUE(is_temporary_name(names[0].c_str())) << names[0];
        EXPECT_TRUE(names[0].starts_with(".out.tmp-")) << names[0];
    }
    EXPECT_EQ(text_of(dir.path() / "out"), "old");
    EXPECT_EQ(testing::files_in(dir.path()), std::vector<std::string>{"out"});
}

}  // namespace
}  // namespace morvantis
