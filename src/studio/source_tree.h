#pragma once
// The comic's source folder as the studio's page sees it: files named by their path inside the folder,
// read with a version (a hash of their bytes) and written back only over the version the page read.
//
// No name may leave the folder: absolute paths, "..", hidden entries (".git", the build's record) and
// symbolic links that lead out are refused, and so is anything that is not a regular file. A write goes
// through the writer that replaces a file whole, and a file changed on disk since the page read it (the
// author's own editor, a paint program) is never overwritten: the write is refused as a conflict and
// the page takes up the new version.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace morvantis::studio {

// What the studio reads or writes at most in one file.
inline constexpr std::size_t most_source_bytes = std::size_t(16) << 20;

enum class TreeStatus : unsigned char { ok, refused, missing, conflict, failed };

struct TreeFile {
    TreeStatus status = TreeStatus::ok;
    std::string problem;  // why, when not ok
    std::string bytes;
    std::string version;  // 16 hex digits; empty for a file that is not there
};

struct TreeEntry {
    std::string path;  // inside the folder, with '/'
    std::size_t size = 0;
};

class SourceTree final {
  public:
    explicit SourceTree(const std::filesystem::path& root);

    const std::filesystem::path& root() const { return root_; }
    // Every regular file under the folder, sorted by path; hidden entries and links leading out skipped.
    std::vector<TreeEntry> list() const;
    TreeFile read(std::string_view path) const;
    // Writes `bytes` if the file's version on disk is still `expected` ("" for a file that must not yet
    // exist). The new version on success; a conflict carries the file as it now is.
    TreeFile write(std::string_view path, std::string_view bytes, std::string_view expected) const;

  private:
    // The file's place, or the reason it may not be used.
    bool place_of(std::string_view path, std::filesystem::path& place, std::string& problem) const;

    std::filesystem::path root_;
};

}  // namespace morvantis::studio
