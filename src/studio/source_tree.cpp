/*
 * Turns a path named by the page into a place under one root folder, and lists, reads and replaces
 * files there. All three go through the same path check, which resolves links before it compares
 * the place with the root. A write first reads the file and goes on when its version, a hash of
 * the bytes, is the one expected; refusals come back as a status and a problem in a TreeFile.
 */
#include "studio/source_tree.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <system_error>

#include "common/content_hash.h"
#include "common/read_file.h"
#include "common/replace_file.h"

namespace morvantis::studio {

namespace fs = std::filesystem;

namespace {

// Compares whole path components, so /a/comic2 is not inside /a/comic, as it would be if the text
// were compared. The root counts as inside itself, which is why place_of tests for it separately.
bool inside(const fs::path& place, const fs::path& root) {
    const auto [r, p] = std::mismatch(root.begin(), root.end(), place.begin(), place.end());
    return r == root.end();
}

TreeFile refusal(TreeStatus status, std::string problem) {
    TreeFile file;
    file.status = status;
    file.problem = std::move(problem);
    return file;
}

}  // namespace

SourceTree::SourceTree(const fs::path& root) {
    std::error_code ec;
    // Links in the root are resolved here because place_of compares it with places whose links are
    // resolved too.
    root_ = fs::weakly_canonical(fs::absolute(root, ec), ec);
}

bool SourceTree::place_of(std::string_view path, fs::path& place, std::string& problem) const {
    if (path.empty() || path.size() > 1024 || path.find('\0') != std::string_view::npos ||
        path.front() == '/' || path.find('\\') != std::string_view::npos) {
        problem = "not a path inside the comic's folder";
        return false;
    }
    fs::path relative;
    for (const fs::path& part : fs::path(std::string(path))) {
        const std::string name = part.string();
        if (name.empty() || name == ".") continue;
        // A leading dot covers ".." as well as hidden names.
        if (name.front() == '.') {
            problem = "not a path inside the comic's folder";
            return false;
        }
        for (const unsigned char c : name)
            if (c < 0x20 || c == 0x7f) {
                problem = "a name with a control character";
                return false;
            }
        relative /= part;
    }
    if (relative.empty()) {
        problem = "not a path inside the comic's folder";
        return false;
    }
    std::error_code ec;
    // Resolves links in the part of the path that exists and keeps the rest, so a file still to be
    // written gets a place too.
    place = fs::weakly_canonical(root_ / relative, ec);
    if (ec || !inside(place, root_) || place == root_) {
        problem = "leads outside the comic's folder";
        return false;
    }
    return true;
}

std::vector<TreeEntry> SourceTree::list() const {
    std::vector<TreeEntry> entries;
    std::error_code ec;
    fs::recursive_directory_iterator it(root_, fs::directory_options::none, ec);
    // increment sets ec afresh before the loop tests it: an entry that cannot be examined is
    // passed over, while a failed step ends the walk with what was found.
    for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with(".")) {
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file(ec)) continue;
        const fs::path relative = it->path().lexically_relative(root_);
        fs::path place;
        std::string problem;
        if (!place_of(relative.generic_string(), place, problem)) continue;
        entries.push_back({relative.generic_string(), std::size_t(it->file_size(ec))});
    }
    std::sort(entries.begin(), entries.end(),
              [](const TreeEntry& a, const TreeEntry& b) { return a.path < b.path; });
    return entries;
}

TreeFile SourceTree::read(std::string_view path) const {
    fs::path place;
    std::string problem;
    if (!place_of(path, place, problem)) return refusal(TreeStatus::refused, problem);
    struct stat info {};
    if (::lstat(place.c_str(), &info) != 0) return refusal(TreeStatus::missing, "no such file");
    FileRead read = read_bounded_file(place.string(), most_source_bytes);
    if (!read.bytes) return refusal(TreeStatus::refused, read.problem);
    TreeFile file;
    file.bytes = std::move(*read.bytes);
    // Hashing the bytes means that a save which changes nothing keeps the version.
    file.version = content_hash_text(file.bytes);
    return file;
}

TreeFile SourceTree::write(std::string_view path, std::string_view bytes, std::string_view expected) const {
    if (bytes.size() > most_source_bytes) return refusal(TreeStatus::refused, "larger than a source may be");
    TreeFile now = read(path);
    if (now.status == TreeStatus::refused) return now;
    // A missing file has an empty version, so an empty `expected` matches a file that is not there
    // and conflicts with one that is.
    if (now.version != expected) {
        now.status = TreeStatus::conflict;
        now.problem = now.version.empty() ? "the file was removed since it was read"
                                          : "the file was changed on the disk since it was read";
        return now;
    }
    fs::path place;
    std::string problem;
    place_of(path, place, problem);
    std::error_code ec;
    if (!fs::is_directory(place.parent_path(), ec)) return refusal(TreeStatus::refused, "no such folder");
    if (!write_whole_file(place.string(), bytes, problem, Durability::synced))
        return refusal(TreeStatus::failed, problem);
    TreeFile written;
    written.version = content_hash_text(bytes);
    return written;
}

}  // namespace morvantis::studio
