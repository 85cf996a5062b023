/*
 * Opens input files, refuses all but regular ones and reads them whole within a byte limit.
 * read_bounded_file() first asks the thread's innermost ReadsOnceUnder for a kept result;
 * otherwise it opens the file, compares its size with the limit and reads to the end. Failures
 * travel as text in FileRead, or as an errno or file type in OpenedInput, and input_problem()
 * turns the latter into words.
 */
#include "common/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace morvantis {

namespace {

struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// The innermost ReadsOnceUnder alive on this thread, null when there is none.
thread_local ReadsOnceUnder* reads_once = nullptr;

std::string larger_than(std::size_t limit) {
    return "is larger than " + std::to_string(limit) + " bytes, more than such a file can hold";
}

}  // namespace

namespace {

// open_input_file but for blocking: a regular file's reads do not wait either way, so a read of it to
// its end keeps O_NONBLOCK unless the file system says otherwise (read_to_end). `size` gets its size.
OpenedInput open_regular_file(const char* path, std::uint64_t& size) {
    OpenedInput in;
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        in.error = errno;
        return in;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        // Taken before close(), which may set errno itself.
        in.error = errno;
        ::close(fd);
        return in;
    }
    if (!S_ISREG(status.st_mode)) {
        in.kind = int(status.st_mode & S_IFMT);
        ::close(fd);
        return in;
    }
    size = std::uint64_t(status.st_size);
    in.fd = fd;
    return in;
}

void clear_nonblocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

// What is left on `fd`, at most `limit` bytes. With `wait_when_asked`, a read refused for want of waiting
// (a file system that honours O_NONBLOCK on a file) is made again with blocking.
FileRead read_to_end(int fd, std::size_t limit, bool wait_when_asked) {
    FileRead result;
    std::string bytes;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (wait_when_asked && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                clear_nonblocking(fd);
                // The switch to blocking happens once: a second EAGAIN is reported as the problem.
                wait_when_asked = false;
                continue;
            }
            result.problem = std::strerror(errno);
            return result;
        }
        if (n == 0) break;
        // `bytes` never exceeds `limit`, so the subtraction cannot wrap. With a limit of 10 and 8
        // bytes held, 2 more are taken and 3 refused.
        if (std::size_t(n) > limit - bytes.size()) {
            result.problem = larger_than(limit);
            return result;
        }
        bytes.append(chunk, std::size_t(n));
    }
    result.bytes = std::move(bytes);
    return result;
}

}  // namespace

OpenedInput open_input_file(const char* path) {
    std::uint64_t size = 0;
    const OpenedInput in = open_regular_file(path, size);
    if (in.fd >= 0) clear_nonblocking(in.fd);
    return in;
}

const char* not_a_regular_file(int file_type) {
    switch (file_type & S_IFMT) {
        case S_IFDIR:
            return "is a directory, not a regular file";
        case S_IFIFO:
            return "is a FIFO, not a regular file";
        case S_IFCHR:
        case S_IFBLK:
            return "is a device, not a regular file";
        case S_IFSOCK:
            return "is a socket, not a regular file";
        default:
            return "is not a regular file";
    }
}

const char* input_problem(const OpenedInput& refused) {
    return refused.kind == 0 ? std::strerror(refused.error) : not_a_regular_file(refused.kind);
}

// The descriptor belongs to the caller, so its flags are left alone; a non-blocking one with
// nothing to read yet gives a problem.
FileRead read_bounded_stream(int fd, std::size_t limit) {
    return read_to_end(fd, limit, false);
}

// The added '/' keeps "src" from covering "src2/a". `outer_` is restored at destruction, so
// instances must end in reverse order on the thread that made them.
ReadsOnceUnder::ReadsOnceUnder(const std::string& folder)
    : prefix_(folder.ends_with('/') ? folder : folder + "/"), outer_(reads_once) {
    reads_once = this;
}

ReadsOnceUnder::~ReadsOnceUnder() {
    reads_once = outer_;
}

// The limit is part of the key, as a file refused under a small limit may be read under a larger
// one. The pointer stays valid while the object lives, since map nodes do not move.
const FileRead* ReadsOnceUnder::find(const std::string& path, std::size_t limit) const {
    const auto found = reads_.find({path, limit});
    return found == reads_.end() ? nullptr : &found->second;
}

void ReadsOnceUnder::keep(const std::string& path, std::size_t limit, const FileRead& read) {
    reads_.emplace(std::pair{path, limit}, read);
}

bool ReadsOnceUnder::holds(const std::string& path) const {
    return path.starts_with(prefix_);
}

namespace {

FileRead read_bounded_file_now(const std::string& path, std::size_t limit) {
    FileRead result;
    std::uint64_t size = 0;
    const OpenedInput in = open_regular_file(path.c_str(), size);
    if (in.fd < 0) {
        result.problem = input_problem(in);
        return result;
    }
    const Descriptor file{in.fd};
    // Refuses a large file before reading it; read_to_end() still counts, because the file can
    // grow after fstat().
    if (size > limit) {
        result.problem = larger_than(limit);
        return result;
    }
    return read_to_end(file.fd, limit, true);
}

}  // namespace

FileRead read_bounded_file(const std::string& path, std::size_t limit) {
    // Only the innermost instance is asked: a path outside its folder is read afresh even if an
    // outer one covers it.
    if (reads_once == nullptr || !reads_once->holds(path)) return read_bounded_file_now(path, limit);
    if (const FileRead* kept = reads_once->find(path, limit)) return *kept;
    const FileRead read = read_bounded_file_now(path, limit);
    // Failures are kept like bytes, so a missing file is not looked for again.
    reads_once->keep(path, limit, read);
    return read;
}

FileRead within_limit(FileRead read, std::size_t limit) {
    if (read.bytes && read.bytes->size() > limit) {
        read.bytes.reset();
        read.problem = larger_than(limit);
    }
    return read;
}

std::optional<std::string> read_file(const std::filesystem::path& path) {
    return read_bounded_file(path.string(), default_read_limit).bytes;
}

}  // namespace morvantis
