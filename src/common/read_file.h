#pragma once
// Reading inputs: the one way the programs, the tests and the fuzz targets open and read a file.
//
// An input must be a regular file. It is opened without blocking, so a FIFO named like an input cannot
// hold a program in open() for ever, and is then refused with a device, a socket or a directory: each of
// them says so, in the same words wherever it is met. A whole-file read is bounded: a file larger than
// its kind can hold is refused before it is read, so /dev/zero or a huge file costs nothing.
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace morvantis {

// What a key script or a source file may hold at most.
inline constexpr std::size_t default_read_limit = std::size_t(16) << 20;

// The file's bytes, or nothing when it cannot be opened or read or is larger than the default limit.
// "-" is not special here.
std::optional<std::string> read_file(const std::filesystem::path& path);

struct FileRead {
    std::optional<std::string> bytes;
    std::string problem;  // when there are no bytes: "is a FIFO, not a regular file", "No such file..."
};

// The whole file, at most `limit` bytes; a longer one is refused ("is larger than N bytes").
FileRead read_bounded_file(const std::string& path, std::size_t limit);
// While one lives on a thread, read_bounded_file on that thread of a file whose path begins with
// `folder` and '/' reads it once and gives those bytes to every later read of the same path and limit:
// a build takes each of its sources once, whichever of its steps and checks asks. For files nothing
// writes meanwhile; one may be made within another, and the inner one holds until it ends.
class ReadsOnceUnder final {
  public:
    explicit ReadsOnceUnder(const std::string& folder);
    ~ReadsOnceUnder();
    ReadsOnceUnder(const ReadsOnceUnder&) = delete;
    ReadsOnceUnder& operator=(const ReadsOnceUnder&) = delete;

    const FileRead* find(const std::string& path, std::size_t limit) const;
    void keep(const std::string& path, std::size_t limit, const FileRead& read);
    bool holds(const std::string& path) const;

  private:
    std::string prefix_;
    std::map<std::pair<std::string, std::size_t>, FileRead> reads_;
    ReadsOnceUnder* outer_ = nullptr;
};

// A read already made, held to a smaller `limit`: refused in the words read_bounded_file would use.
FileRead within_limit(FileRead read, std::size_t limit);
// What is left on an open descriptor (standard input), at most `limit` bytes.
FileRead read_bounded_stream(int fd, std::size_t limit);

// An input opened for reading, blocking cleared again once it is known to be a regular file. Takes
// nothing from the heap, so the emulated PC opens its files with it while the game runs.
struct OpenedInput {
    int fd = -1;    // -1 when refused
    int error = 0;  // errno of a failed open or stat
    int kind = 0;   // the st_mode file type of a refused non-regular file, 0 otherwise
};
OpenedInput open_input_file(const char* path);
// Why an input was refused, as text that follows the file's name: "is a FIFO, not a regular file".
const char* input_problem(const OpenedInput& refused);
// What a file of the st_mode type `file_type` is, for a refusal: "is a FIFO, not a regular file".
// Inputs and outputs are refused in the same words.
const char* not_a_regular_file(int file_type);

}  // namespace morvantis
