#pragma once
// A file the runner or the window writes as a run goes on: a log, a recording, a dump. It is written
// through the shared writer (common/replace_file.h): into a temporary beside it, put in place only when
// it is closed whole, so a failed or interrupted run leaves the old file or none, never part of one. A
// failed write is remembered rather than reported on the spot, so the run carries on and closing says
// once "cannot write PATH: REASON"; one that cannot be started says so on open.
#include <cstddef>
#include <string>

#include "common/replace_file.h"

namespace morvantis::host {

class OutputFile final {
  public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool open(const std::string& path, std::string& error);
    bool is_open() const { return file_.is_open(); }

    // Each returns false, and marks the file failed, when the system reports an error.
    bool write(const void* data, std::size_t size);
    [[gnu::format(printf, 2, 3)]] bool print(const char* format, ...);
    bool seek_to_start();

    // Puts the file in place; false, with `error` set, when it or any write before it failed. Closing a
    // file that is not open only says whether the last one failed. A file never closed is left out.
    bool close(std::string& error);
    // Leaves the file out: nothing is put in place.
    void abandon() { file_.abandon(); }
    const std::string& path() const { return path_; }

  private:
    ReplacementFile file_;
    std::string path_;
    bool failed_ = false;
};

}  // namespace morvantis::host
