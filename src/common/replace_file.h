#pragma once
// Writing outputs: the one way both programs put a file on the disk. An output is written whole or not
// at all, and replaces only what it should:
// - a target that is absent or a regular file is replaced by a rename from a temporary file made beside
//   it (O_CREAT | O_EXCL | O_NOFOLLOW, a random name ".NAME.tmp-XXXXXX"), so a failure, a full disk or a
//   signal never leaves a partial file, and two programs writing the same name never mix their bytes;
// - a symbolic link is followed to the file it names, which is replaced the same way, and the link is
//   kept, as the shell's '>' keeps it;
// - a directory, FIFO, device or socket is refused;
// - "-" is standard output, written straight through.
// An existing file keeps its permissions; a new one gets 0666 less the umask. A temporary is registered
// with the interrupt cleanup while it exists.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace morvantis {

// Heap-free steps, for the emulated PC's saves. The final path of the output `path` names (its link
// followed) into `target` (PATH_MAX bytes); false with `problem` set when it may not be replaced.
bool resolve_output_target(const char* path, char* target, const char** problem);
// A new temporary file beside `target`, its name into `temporary` (PATH_MAX bytes): the descriptor, or
// -1 with errno set. The file is locked (flock) for as long as the descriptor stays open.
int create_temporary_beside(const char* target, char* temporary);

// Whether `name` is the name of such a temporary: ".NAME.tmp-" and six letters or digits.
bool is_temporary_name(const char* name);
// Removes from `directory` every temporary of `name` (of any name when `name` is null) that no live
// writer holds: each writer keeps its temporary locked until it is renamed or removed, so what is found
// unlocked was left by a program that was killed. Takes nothing from the heap.
void remove_stale_temporaries(const char* directory, const char* name);

enum class Durability : unsigned char {
    plain,   // the rename may reach the disk later
    synced,  // data and directory synced before the commit returns: a saved game or a kit output
};

class ReplacementFile final {
  public:
    ReplacementFile() = default;
    // An output never committed is abandoned: its temporary is removed.
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // False, with the reason in `error` ("is a FIFO, not a regular file", "Permission denied"), when the
    // output cannot be started.
    bool open(const std::string& path, std::string& error);
    bool is_open() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }
    // The temporary the output is written to until commit() renames it (empty for standard output).
    const std::string& temporary() const { return temporary_; }

    // Each returns false, and marks the output failed, when the system reports an error; the first
    // reason is kept for commit().
    bool write(const void* data, std::size_t size);
    bool seek_to_start();
    // Writes what is buffered to the temporary, so that a sync of its file system takes all of it in.
    bool flush();
    int descriptor() const { return fd_; }

    // Puts the output in place. False, with the first reason, when it or any write before it failed;
    // the temporary is then removed and the target is as it was.
    bool commit(std::string& error, Durability durability = Durability::plain);
    void abandon();

  private:
    bool flush_buffer();
    bool fail(int error_number);

    std::string path_;
    std::string target_;
    std::string temporary_;
    int fd_ = -1;
    int cleanup_place_ = -1;
    bool standard_output_ = false;
    int first_error_ = 0;
    std::vector<char> buffer_;
};

// Whether two outputs are one: the same file however its path is written ("out/s", "./out/s", through
// "..", or a link to its folder), or both "-", standard output.
bool same_output(const std::string& a, const std::string& b);

// fsync of the directory that holds `path`, which makes a rename into it durable: 0, or the errno.
int sync_directory_of(const std::string& path);

// A whole output at once. False, with the reason in `error`.
bool write_whole_file(const std::string& path, std::string_view bytes, std::string& error,
                      Durability durability = Durability::plain);

}  // namespace morvantis
