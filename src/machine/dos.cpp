#include "machine/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <string>

#include "common/interrupt_cleanup.h"
#include "common/quote_input.h"
#include "common/read_file.h"
#include "common/replace_file.h"

namespace morvantis::machine {

namespace {

bool plain_name(const char* name) {
    if (name == nullptr || name[0] == '\0') return false;
    const std::string_view n(name);
    return n.find('/') == std::string_view::npos && n != "." && n != "..";
}

// "directory/" + prefix + name + suffix, or an empty path when that would not fit.
template <typename Path>
Path path_in(std::string_view directory, std::string_view prefix, std::string_view name,
             std::string_view suffix) {
    Path path;
    const std::string_view parts[] = {directory, "/", prefix, name, suffix};
    std::size_t length = 0;
    for (const std::string_view part : parts) {
        if (part.size() >= path.text.size() - length) return Path{};
        part.copy(path.data() + length, part.size());
        length += part.size();
    }
    return path;
}

// Moves `count` bytes with `transfer(done)` (a read or write of the rest, from byte `done` on), again
// after a signal, until all are moved or the file ends; a failure after some bytes gives those.
template <typename Transfer>
int transfer_all(std::size_t count, Transfer transfer) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = transfer(done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return done > 0 ? int(done) : -1;
        }
        if (n == 0) break;
        done += std::size_t(n);
    }
    return int(done);
}

}  // namespace

const char* run_end_name(RunEnd end) {
    switch (end) {
        case RunEnd::quit:
            return "quit";
        case RunEnd::ending:
            return "ending";
        case RunEnd::keys_exhausted:
            return "keys-exhausted";
        case RunEnd::fatal:
            return "fatal";
        case RunEnd::window_closed:
            return "window-closed";
    }
    return "quit";
}

Dos::Dos(std::string data_directory, std::uint32_t free_memory_bytes)
    : data_directory_(data_directory.empty() ? std::string(".") : std::move(data_directory)),
      free_bytes_(free_memory_bytes) {
    files_opened_.reserve(names_reserved);
    // What a save killed half-way left behind.
    remove_stale_temporaries(data_directory_.c_str(), nullptr);
}

void Dos::set_write_directory(std::string directory) {
    write_directory_ = std::move(directory);
    remove_stale_temporaries(write_directory_.c_str(), nullptr);
}

Dos::~Dos() {
    for (auto& f : files_) {
        if (f.fd < 0) continue;
        ::close(f.fd);
        if (f.replacement) ::unlink(f.temporary_path.c_str());
        unregister_temporary(f.cleanup_place);
    }
}

Dos::Path Dos::resolve(const std::string& directory, const char* name) const {
    Path path = path_in<Path>(directory, "", name, "");
    if (::access(path.c_str(), F_OK) == 0) return path;
    // DOS names know no case: "PALETTE.DAT" on the disk is "Palette.dat" to the game. The directory is
    // read straight into a buffer here (opendir would take its buffer from the heap).
    const int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return path;
    alignas(dirent64) std::array<char, 8192> entries;
#ifdef __EMSCRIPTEN__
    // The web toolchain's libc declares it over dirent, which is its dirent64.
    for (ssize_t n; (n = ::getdents64(dir, reinterpret_cast<dirent*>(entries.data()), entries.size())) > 0;) {
#else
    for (ssize_t n; (n = ::getdents64(dir, entries.data(), entries.size())) > 0;) {
#endif
        for (ssize_t at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const dirent64*>(entries.data() + at);
            if (::strcasecmp(entry->d_name, name) == 0) {
                ::close(dir);
                return path_in<Path>(directory, "", entry->d_name, "");
            }
            at += entry->d_reclen;
        }
    }
    ::close(dir);
    return path;
}

int Dos::add_handle(OpenFile file) {
    for (int i = 0; i < max_handles; ++i) {
        if (files_[i].fd < 0) {
            files_[i] = std::move(file);
            return first_handle + i;
        }
    }
    ::close(file.fd);
    if (file.replacement) ::unlink(file.temporary_path.c_str());
    unregister_temporary(file.cleanup_place);
    return -1;
}

Dos::OpenFile* Dos::file_for(int handle) {
    const int i = handle - first_handle;
    if (i < 0 || i >= max_handles || files_[i].fd < 0) return nullptr;
    return &files_[i];
}

std::string Dos::reading_path(const char* name) const {
    if (!plain_name(name)) return {};
    return reading_place(name).c_str();
}

// What this run wrote elsewhere is read back from there first.
Dos::Path Dos::reading_place(const char* name) const {
    Path path = resolve(writes_to(), name);
    if (!write_directory_.empty() && ::access(path.c_str(), F_OK) != 0) path = resolve(data_directory_, name);
    return path;
}

int Dos::open_read(const char* name) {
    if (!plain_name(name)) return -1;
    const Path path = reading_place(name);
    // A FIFO, a device or a directory named like a data file is a file that will not open, as on a
    // disk that has none of them: the game neither hangs in the open nor reads what is not a file.
    const OpenedInput in = open_input_file(path.c_str());
    if (in.fd < 0) {
        last_open_problem_ = input_problem(in);
        return -1;
    }
    last_open_problem_ = nullptr;
    const int fd = in.fd;
    const int handle = add_handle(OpenFile{fd, false, {}, {}});
    if (handle >= 0) files_opened_.emplace_back(name);
    return handle;
}

int Dos::create(const char* name) {
    if (!plain_name(name)) return -1;
    const Path named = resolve(writes_to(), name);
    Path path;
    const char* problem = nullptr;
    if (!resolve_output_target(named.c_str(), path.data(), &problem)) return -1;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    const int handle = add_handle(OpenFile{fd, false, {}, {}});
    if (handle >= 0) files_opened_.emplace_back(name);
    return handle;
}

int Dos::create_replacement(const char* name) {
    if (!plain_name(name)) return -1;
    OpenFile file;
    // A slot that is a link is saved into the file it names, the link kept; one that is a FIFO, a
    // device or a directory cannot be created over.
    const Path named = resolve(writes_to(), name);
    const char* problem = nullptr;
    if (!resolve_output_target(named.c_str(), file.final_path.data(), &problem)) return -1;
    // A write-protected slot stays as it is: the rename would otherwise replace it.
    struct stat existing {};
    if (::stat(file.final_path.c_str(), &existing) == 0 && (existing.st_mode & S_IWUSR) == 0) return -1;
    if (fault_at(FileStep::create) != StepFault::none) return -1;
    remove_stale_temporaries(writes_to().c_str(), name);
    {
        const CleanupSignalsHeld held;
        file.fd = create_temporary_beside(file.final_path.c_str(), file.temporary_path.data());
        if (file.fd < 0) return -1;
        file.cleanup_place = register_temporary(file.temporary_path.c_str());
    }
    ::fchmod(file.fd, 0644);
    file.replacement = true;
    const int handle = add_handle(std::move(file));
    if (handle >= 0) files_opened_.emplace_back(name);
    return handle;
}

int Dos::read(int handle, void* buffer, std::uint16_t count) {
    OpenFile* f = file_for(handle);
    if (f == nullptr || fault_at(FileStep::read) != StepFault::none) return -1;
    auto* p = static_cast<std::uint8_t*>(buffer);
    return transfer_all(count, [&](std::size_t done) { return ::read(f->fd, p + done, count - done); });
}

int Dos::write(int handle, const void* buffer, std::uint16_t count) {
    OpenFile* f = file_for(handle);
    if (f == nullptr) return -1;
    const StepFault fault = fault_at(FileStep::write);
    if (fault == StepFault::fail) return -1;
    const std::uint16_t reaching = fault == StepFault::short_write ? std::uint16_t(count / 2) : count;
    const auto* p = static_cast<const std::uint8_t*>(buffer);
    return transfer_all(reaching,
                        [&](std::size_t done) { return ::write(f->fd, p + done, reaching - done); });
}

int Dos::close(int handle) {
    OpenFile* f = file_for(handle);
    if (f == nullptr) return -1;
    if (f->replacement) return abandon_replacement(handle);
    const int result = ::close(f->fd);
    *f = OpenFile{};
    return result == 0 ? 0 : -1;
}

int Dos::commit_replacement(int handle) {
    OpenFile* f = file_for(handle);
    if (f == nullptr || !f->replacement) return -1;
    bool ok = fault_at(FileStep::flush) == StepFault::none && ::fsync(f->fd) == 0;
    const bool closed = ::close(f->fd) == 0;
    ok = ok && fault_at(FileStep::close) == StepFault::none && closed;
    f->fd = -1;
    ok = ok && (!keeper_ || keeper_(f->final_path.c_str(), f->temporary_path.c_str()));
    ok = ok && fault_at(FileStep::rename) == StepFault::none &&
         ::rename(f->temporary_path.c_str(), f->final_path.c_str()) == 0;
    if (!ok) ::unlink(f->temporary_path.c_str());
    unregister_temporary(f->cleanup_place);
    if (ok) {
        // The rename lasts only once the directory that records it is on the disk.
        const int dir = ::open(writes_to().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ok = dir >= 0 && fault_at(FileStep::directory_sync) == StepFault::none && ::fsync(dir) == 0;
        if (dir >= 0) ::close(dir);
    }
    *f = OpenFile{};
    return ok ? 0 : -1;
}

int Dos::abandon_replacement(int handle) {
    OpenFile* f = file_for(handle);
    if (f == nullptr || !f->replacement) return -1;
    ::close(f->fd);
    ::unlink(f->temporary_path.c_str());
    unregister_temporary(f->cleanup_place);
    *f = OpenFile{};
    return 0;
}

DosAllocation Dos::allocate(std::uint32_t bytes) {
    if (bytes > free_bytes_) return DosAllocation{false, dos_error_insufficient_memory};
    free_bytes_ -= bytes;
    return DosAllocation{true, 0};
}

void Dos::console_write(std::string_view text) {
    if (console_sink_) {
        console_sink_(text);
    } else {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
}

void Dos::report_missing_data_file(const char* name) {
    std::string line = "morvantis: cannot open data file \"";
    line += quote_input(name);
    line += "\" in directory \"" + quote_input(data_directory_, quoted_path_chars) + "\"";
    if (last_open_problem_ != nullptr) line += std::string(": ") + last_open_problem_;
    line += "\n";
    if (diagnostic_sink_) {
        diagnostic_sink_(line);
    } else {
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
}

void Dos::terminate(int exit_status, RunEnd end) {
    throw ProgramTerminated{end, exit_status};
}

}  // namespace morvantis::machine
