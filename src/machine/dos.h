#pragma once
// The DOS services the game calls: files in the data directory (the "current directory"), memory in
// 16-byte paragraphs, console output and termination.
//
// Files: handles are small integers, -1 reports every failure, as the DOS runtime gives them. Names
// are plain names inside the data directory; a name that is not found as written is looked for without
// regard to case, as a DOS disk would find it. Memory: a fixed amount of free conventional memory;
// each request takes exactly its own size; a request larger than what is left fails with error 8.
#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/program_end.h"

namespace morvantis::machine {

inline constexpr std::uint16_t dos_error_memory_blocks_destroyed = 7;
inline constexpr std::uint16_t dos_error_insufficient_memory = 8;

// The file-system steps of writing a file whole (create_replacement, write, commit_replacement), each of
// which a full disk, a failing drive or a removed directory can make fail, and a read, which a failing
// drive can.
enum class FileStep : std::uint8_t { create, write, flush, close, rename, directory_sync, read };
enum class StepFault : std::uint8_t {
    none,
    fail,         // the step reports failure and does nothing
    short_write,  // a write puts only part of its bytes on the disk and reports that count; other steps fail
};
// Asked before every step; what it answers happens instead of the step's own outcome.
using FileFaultHook = std::function<StepFault(FileStep)>;
// Asked at a replacement's commit with the path it replaces and its temporary file, written whole and
// closed, just before the rename: the host may keep the bytes elsewhere too (the web page keeps the
// saved games in the browser's storage). Answering false fails the commit as a full disk would, and the
// path keeps what it held.
using ReplacementKeeper = std::function<bool(const char* path, const char* temporary_path)>;

struct DosAllocation {
    bool ok = false;
    std::uint16_t error = 0;  // 7 or 8 when not ok
};

class Dos final {
  public:
    // Removes the temporary files of replacements that a killed run left in the data directory.
    explicit Dos(std::string data_directory, std::uint32_t free_memory_bytes = 600u * 1024u);
    ~Dos();
    Dos(const Dos&) = delete;
    Dos& operator=(const Dos&) = delete;

    // 3Dh open for reading, 3Ch create (an existing file is emptied), 3Fh read, 40h write, 3Eh close.
    // Only a regular file opens for reading: a FIFO, a device or a directory fails as a missing file.
    int open_read(const char* name);
    // The file `name` open_read would open (empty for a name it refuses), for a look at it from beside
    // the game that neither opens a handle nor enters files_opened().
    std::string reading_path(const char* name) const;
    int create(const char* name);
    int read(int handle, void* buffer, std::uint16_t count);
    int write(int handle, const void* buffer, std::uint16_t count);
    int close(int handle);

    // A file written whole or not at all: the bytes go to a temporary file beside `name`; commit flushes
    // it to the disk, asks the keeper (if one is set), renames it over `name` and syncs the directory;
    // abandon removes it. Until a commit succeeds, `name` keeps its previous content; whatever step
    // fails, the temporary file is removed. An existing `name` that is write-protected is refused, as
    // DOS refuses to create over it. Both close the handle. Both return 0, or -1 on failure (after the
    // rename, a failed directory sync still reports -1: the new content is in place but may not survive
    // a power cut). A name that is a link is saved into the file it names; a temporary left by a save
    // that was killed is removed at the next save of that name (and any at the start of the Dos); one
    // still held by a live save stays.
    int create_replacement(const char* name);
    int commit_replacement(int handle);
    int abandon_replacement(int handle);

    // Makes chosen steps fail, as a test of what the game does then; an empty hook takes it away.
    void set_fault_hook(FileFaultHook hook) { fault_hook_ = std::move(hook); }
    // Asked at every commit from now on; an empty keeper takes it away.
    void set_replacement_keeper(ReplacementKeeper keeper) { keeper_ = std::move(keeper); }

    // Every name opened for reading or created successfully, in order.
    const std::vector<std::string>& files_opened() const { return files_opened_; }
    const std::string& data_directory() const { return data_directory_; }
    // Files made from now on go to `directory` (it must exist), and are read back from there before
    // the data directory: for a data directory that cannot be written, as on a write-protected disk
    // with a second drive for the saves.
    void set_write_directory(std::string directory);

    // 48h, counted in bytes here (a paragraph is 16 bytes).
    DosAllocation allocate(std::uint32_t bytes);
    std::uint32_t free_memory() const { return free_bytes_; }

    // 02h and 09h: the console (standard output unless a test replaces the sink).
    void console_write(std::string_view text);
    void set_console_sink(std::function<void(std::string_view)> sink) { console_sink_ = std::move(sink); }
    // What the player is told beside the game when a data file will not open (standard error), with
    // the reason the last open for reading failed.
    void report_missing_data_file(const char* name);
    void set_diagnostic_sink(std::function<void(std::string_view)> sink) {
        diagnostic_sink_ = std::move(sink);
    }

    // 4Ch: end the program. Does not return.
    [[noreturn]] void terminate(int exit_status, RunEnd end);

  private:
    // A path in the data directory, formed in place, so that opening, saving and closing a file take
    // nothing from the heap while the game runs. One too long for the system stays empty.
    struct Path {
        std::array<char, PATH_MAX> text{};
        const char* c_str() const { return text.data(); }
        char* data() { return text.data(); }
    };
    struct OpenFile {
        int fd = -1;
        bool replacement = false;
        Path final_path;
        Path temporary_path;
        int cleanup_place = -1;  // in the interrupt cleanup's registry
    };
    static constexpr int first_handle = 5;  // 0-4 are the standard devices on DOS
    static constexpr int max_handles = 8;
    static constexpr std::size_t names_reserved = 1024;  // a long session's opens; past them the list grows

    // `name` in `directory`, found without regard to case when it is not there as written.
    Path resolve(const std::string& directory, const char* name) const;
    Path reading_place(const char* name) const;
    const std::string& writes_to() const {
        return write_directory_.empty() ? data_directory_ : write_directory_;
    }
    // Removes the temporary files that replacements of `name` (of any name, when empty) left behind.
    int add_handle(OpenFile file);
    OpenFile* file_for(int handle);
    StepFault fault_at(FileStep step) const { return fault_hook_ ? fault_hook_(step) : StepFault::none; }

    std::string data_directory_;
    std::string write_directory_;  // empty: the data directory
    std::uint32_t free_bytes_;
    std::array<OpenFile, max_handles> files_{};
    std::vector<std::string> files_opened_;
    std::function<void(std::string_view)> console_sink_;
    std::function<void(std::string_view)> diagnostic_sink_;
    FileFaultHook fault_hook_;
    ReplacementKeeper keeper_;
    const char* last_open_problem_ = nullptr;  // why the last open for reading failed
};

}  // namespace morvantis::machine
