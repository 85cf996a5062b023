#include "common/replace_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/interrupt_cleanup.h"
#include "common/read_file.h"

namespace morvantis {

namespace {

constexpr int max_links = 40;  // as the kernel follows them
constexpr std::size_t buffer_bytes = 65536;

// Copies `text` into `out` (PATH_MAX bytes) after `at` bytes already there; false when it does not fit.
bool put(char* out, std::size_t& at, const char* text, std::size_t length) {
    if (length >= PATH_MAX - at) return false;
    std::memcpy(out + at, text, length);
    at += length;
    out[at] = '\0';
    return true;
}

}  // namespace

bool resolve_output_target(const char* path, char* target, const char** problem) {
    std::size_t length = 0;
    if (!put(target, length, path, std::strlen(path))) {
        *problem = std::strerror(ENAMETOOLONG);
        return false;
    }
    for (int links = 0;; ++links) {
        struct stat status {};
        if (::lstat(target, &status) != 0) {
            if (errno == ENOENT) return true;
            *problem = std::strerror(errno);
            return false;
        }
        if (S_ISREG(status.st_mode)) return true;
        if (!S_ISLNK(status.st_mode)) {
            *problem = not_a_regular_file(int(status.st_mode));
            return false;
        }
        if (links == max_links) {
            *problem = std::strerror(ELOOP);
            return false;
        }
        char link[PATH_MAX];
        const ssize_t n = ::readlink(target, link, sizeof link - 1);
        if (n < 0) {
            *problem = std::strerror(errno);
            return false;
        }
        link[n] = '\0';
        // A relative link names a file beside the link.
        std::size_t keep = 0;
        if (link[0] != '/') {
            const char* slash = std::strrchr(target, '/');
            keep = slash == nullptr ? 0 : std::size_t(slash - target) + 1;
        }
        length = keep;
        target[length] = '\0';
        if (!put(target, length, link, std::size_t(n))) {
            *problem = std::strerror(ENAMETOOLONG);
            return false;
        }
    }
}

int create_temporary_beside(const char* target, char* temporary) {
    const char* slash = std::strrchr(target, '/');
    const std::size_t directory_length = slash == nullptr ? 0 : std::size_t(slash - target) + 1;
    const char* name = target + directory_length;
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6] = {};
#ifdef __EMSCRIPTEN__
        if (::getentropy(random, sizeof random) != 0) return -1;  // the web toolchain has no getrandom
#else
        if (::getrandom(random, sizeof random, 0) != ssize_t(sizeof random)) return -1;
#endif
        char suffix[6];
        for (std::size_t i = 0; i < sizeof suffix; ++i) suffix[i] = letters[random[i] % (sizeof letters - 1)];
        std::size_t length = 0;
        temporary[0] = '\0';
        if (!put(temporary, length, target, directory_length) || !put(temporary, length, ".", 1) ||
            !put(temporary, length, name, std::strlen(name)) || !put(temporary, length, ".tmp-", 5) ||
            !put(temporary, length, suffix, sizeof suffix)) {
            errno = ENAMETOOLONG;
            return -1;
        }
        const int fd = ::open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        // A stale-temporary sweep can take the file in the moment before the lock; then start again.
        struct stat status {};
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &status) == 0 && status.st_nlink > 0) return fd;
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

bool is_temporary_name(const char* name) {
    const std::size_t length = std::strlen(name);
    constexpr std::size_t tail = 5 + 6;  // ".tmp-XXXXXX"
    if (length < 2 + tail || name[0] != '.' || std::strncmp(name + length - tail, ".tmp-", 5) != 0)
        return false;
    for (std::size_t i = length - 6; i < length; ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

void remove_stale_temporaries(const char* directory, const char* name) {
    const int dir = ::open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    const std::size_t name_length = name == nullptr ? 0 : std::strlen(name);
    alignas(dirent64) char entries[8192];
#ifdef __EMSCRIPTEN__
    // The web toolchain's libc declares it over dirent, which is its dirent64.
    for (ssize_t n; (n = ::getdents64(dir, reinterpret_cast<dirent*>(entries), sizeof entries)) > 0;) {
#else
    for (ssize_t n; (n = ::getdents64(dir, entries, sizeof entries)) > 0;) {
#endif
        for (ssize_t at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
            at += entry->d_reclen;
            const char* found = entry->d_name;
            if (!is_temporary_name(found)) continue;
            if (name != nullptr && (std::strlen(found) != 1 + name_length + 11 ||
                                    ::strncasecmp(found + 1, name, name_length) != 0))
                continue;
            const int fd = ::openat(dir, found, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) continue;
            struct stat status {};
            if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
                ::unlinkat(dir, found, 0);
            ::close(fd);
        }
    }
    ::close(dir);
}

ReplacementFile::~ReplacementFile() {
    abandon();
}

bool ReplacementFile::fail(int error_number) {
    if (first_error_ == 0) first_error_ = error_number == 0 ? EIO : error_number;
    return false;
}

bool ReplacementFile::open(const std::string& path, std::string& error) {
    abandon();
    path_ = path;
    first_error_ = 0;
    buffer_.clear();
    buffer_.reserve(buffer_bytes);
    if (path == "-") {
        standard_output_ = true;
        fd_ = STDOUT_FILENO;
        return true;
    }
    standard_output_ = false;
    char target[PATH_MAX];
    const char* problem = nullptr;
    if (!resolve_output_target(path.c_str(), target, &problem)) {
        error = problem;
        return false;
    }
    char temporary[PATH_MAX];
    const CleanupSignalsHeld held;
    const int fd = create_temporary_beside(target, temporary);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat existing {};
    if (::stat(target, &existing) == 0) ::fchmod(fd, existing.st_mode & 07777);
    fd_ = fd;
    target_ = target;
    temporary_ = temporary;
    cleanup_place_ = register_temporary(temporary);
    return true;
}

bool ReplacementFile::flush_buffer() {
    std::size_t done = 0;
    while (done < buffer_.size()) {
        const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            buffer_.clear();
            return fail(errno);
        }
        done += std::size_t(n);
    }
    buffer_.clear();
    return true;
}

bool ReplacementFile::write(const void* data, std::size_t size) {
    if (fd_ < 0) return fail(EBADF);
    if (first_error_ != 0) return false;
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const std::size_t room = buffer_bytes - buffer_.size();
        const std::size_t n = size < room ? size : room;
        buffer_.insert(buffer_.end(), bytes, bytes + n);
        bytes += n;
        size -= n;
        if (buffer_.size() == buffer_bytes && !flush_buffer()) return false;
    }
    return true;
}

bool ReplacementFile::flush() {
    if (fd_ < 0 || first_error_ != 0) return false;
    return flush_buffer();
}

bool ReplacementFile::seek_to_start() {
    if (fd_ < 0 || first_error_ != 0) return false;
    if (!flush_buffer()) return false;
    if (::lseek(fd_, 0, SEEK_SET) != 0) return fail(errno);
    return true;
}

bool ReplacementFile::commit(std::string& error, Durability durability) {
    if (fd_ < 0) {
        error = std::strerror(first_error_ != 0 ? first_error_ : EBADF);
        return false;
    }
    if (first_error_ == 0) flush_buffer();
    if (standard_output_) {
        fd_ = -1;
        if (first_error_ != 0) error = std::strerror(first_error_);
        return first_error_ == 0;
    }
    if (first_error_ == 0 && durability == Durability::synced && ::fsync(fd_) != 0) fail(errno);
    if (::close(fd_) != 0) fail(errno);
    fd_ = -1;
    if (first_error_ == 0 && ::rename(temporary_.c_str(), target_.c_str()) != 0) fail(errno);
    if (first_error_ != 0) {
        ::unlink(temporary_.c_str());
    } else if (durability == Durability::synced) {
        if (const int synced = sync_directory_of(target_); synced != 0) fail(synced);
    }
    unregister_temporary(cleanup_place_);
    cleanup_place_ = -1;
    temporary_.clear();
    if (first_error_ != 0) {
        error = std::strerror(first_error_);
        return false;
    }
    return true;
}

void ReplacementFile::abandon() {
    if (fd_ < 0) return;
    if (standard_output_) {
        fd_ = -1;
        return;
    }
    ::close(fd_);
    fd_ = -1;
    ::unlink(temporary_.c_str());
    unregister_temporary(cleanup_place_);
    cleanup_place_ = -1;
    temporary_.clear();
}

int sync_directory_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int result = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return result;
}

bool write_whole_file(const std::string& path, std::string_view bytes, std::string& error,
                      Durability durability) {
    ReplacementFile file;
    if (!file.open(path, error)) return false;
    file.write(bytes.data(), bytes.size());
    return file.commit(error, durability);
}

bool same_output(const std::string& a, const std::string& b) {
    if (a == "-" || b == "-") return a == b;
    // Made absolute first: a relative path none of whose folders is there stays relative otherwise.
    const auto identity = [](const std::string& path) {
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(path, ec).lexically_normal();
        const std::filesystem::path full = std::filesystem::weakly_canonical(absolute, ec);
        return ec ? absolute : full.lexically_normal();
    };
    return identity(a) == identity(b);
}

}  // namespace morvantis
