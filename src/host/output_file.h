#pragma once
// A file the runner or the window writes as a run goes on: a log, a recording, a dump. A failed write
// is remembered rather than reported on the spot, so the run carries on and closing says once
// "cannot write PATH"; a file that cannot be opened says "cannot create PATH".
#include <cstddef>
#include <cstdio>
#include <string>

namespace morvantis::host {

class OutputFile final {
  public:
    OutputFile() = default;
    // Closes a file still open without a word: whoever needs to know calls close().
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // `mode` as for fopen: "w" for text, "wb" for binary.
    bool open(const std::string& path, const char* mode, std::string& error);
    bool is_open() const { return file_ != nullptr; }

    // Each returns false, and marks the file failed, when the C library reports an error.
    bool write(const void* data, std::size_t size);
    [[gnu::format(printf, 2, 3)]] bool print(const char* format, ...);
    bool flush();
    bool seek_to_start();

    // Closes the file; false, with `error` set, when it or any write before it failed. Closing a file
    // that is not open only says whether the last one failed.
    bool close(std::string& error);

  private:
    bool note(bool ok);

    std::FILE* file_ = nullptr;
    std::string path_;
    bool failed_ = false;
};

}  // namespace morvantis::host
