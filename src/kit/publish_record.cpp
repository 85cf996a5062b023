/*
 * Clears a published folder of what its last publish left behind, then records the new one.
 * tidy_and_record reads the old record and parse_line turns its lines into candidates. A candidate
 * this publish did not write goes through refusal, and is removed when that finds nothing against
 * it. Entries whose removal failed join the files written now in record_text, and that text is
 * stored as the last step. A record that cannot be obeyed ends the run before anything is removed.
 */
#include "kit/publish_record.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>
#include <sstream>
#include <system_error>

#include "common/content_hash.h"
#include "common/quote_input.h"
#include "common/read_file.h"
#include "kit/output_files.h"

namespace morvantis::kit {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view record_header = "morvantis-tool publish record 1";
// Far more lines than a page has files; a longer record is not one publish wrote.
constexpr std::size_t record_limit = std::size_t(1) << 20;

struct RecordedFile {
    std::string path;
    std::uint64_t size = 0;
    std::string hash;
};

std::string shown(const fs::path& path) {
    return quote_input(path.string(), quoted_path_chars);
}

// "HASH SIZE PATH", or nothing when the line is not one.
std::optional<RecordedFile> parse_line(std::string_view line) {
    // Two spaces split the line and later ones belong to the path: in "0123456789abcdef 42 a/b
    // c.png" first is 16, second is 19, the size is "42" and the path "a/b c.png".
    const std::size_t first = line.find(' ');
    const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    if (second == std::string_view::npos || first != 16) return std::nullopt;
    RecordedFile file;
    file.hash = std::string(line.substr(0, first));
    if (!std::all_of(file.hash.begin(), file.hash.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
        return std::nullopt;
    const std::string_view size = line.substr(first + 1, second - first - 1);
    const auto [end, error] = std::from_chars(size.data(), size.data() + size.size(), file.size);
    // The number must fill its field: "12x" stops before the x and is refused, as is a value too
    // large for 64 bits.
    if (error != std::errc() || end != size.data() + size.size() || size.empty()) return std::nullopt;
    file.path = std::string(line.substr(second + 1));
    return file;
}

// Why the recorded file may not be removed from `folder`, or nothing when it may be or is gone already
// (`gone` set then).
std::optional<std::string> refusal(const fs::path& folder, const RecordedFile& entry, bool& gone) {
    gone = false;
    const std::string_view relative = entry.path;
    if (relative.empty() || relative.front() == '/') return "lies outside the folder";
    std::vector<std::string_view> names;
    // The <= gives a trailing slash one more round, so "a/" yields "a" and an empty name, which
    // the check below refuses.
    for (std::size_t at = 0; at <= relative.size();) {
        const std::size_t end = std::min(relative.find('/', at), relative.size());
        names.push_back(relative.substr(at, end - at));
        at = end + 1;
    }
    for (const std::string_view name : names)
        if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string_view::npos)
            return "lies outside the folder";
    // Each step looked at without following it, so no link takes the removal out of the folder.
    fs::path place = folder;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const bool last = i + 1 == names.size();
        place /= std::string(names[i]);
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(place, ec);
        // Tested before ec, since a missing path may set ec as well. A regular file where a
        // directory should be also means the recorded path no longer exists.
        if (status.type() == fs::file_type::not_found || (!last && fs::is_regular_file(status))) {
            gone = true;
            return std::nullopt;
        }
        if (ec) return "cannot be examined: " + ec.message();
        if (fs::is_symlink(status)) return last ? "is a link" : "lies behind a link";
        if (last ? !fs::is_regular_file(status) : !fs::is_directory(status)) return "is not a regular file";
    }
    // The bound is one byte over the recorded size, so a file that has grown cannot pass as its
    // own first part. It is capped at 2^30 + 1 bytes, whatever size the record claims.
    const FileRead now =
        read_bounded_file(place.string(), std::min<std::uint64_t>(entry.size, record_limit << 10) + 1);
    if (!now.bytes) return "cannot be read: " + now.problem;
    if (now.bytes->size() != entry.size || content_hash_text(*now.bytes) != entry.hash)
        return "was changed since that publish wrote it";
    return std::nullopt;
}

// Kept entries go in with their old hash and size, so the next publish holds the file to the same
// bytes again. The written files are hashed from memory, so their spans must still be valid here.
std::string record_text(const std::vector<PublishedFile>& written, const std::vector<RecordedFile>& kept) {
    std::ostringstream text;
    text << record_header << "\n";
    for (const PublishedFile& file : written)
        text << content_hash_text(
                    std::string_view(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()))
             << " " << file.bytes.size() << " " << file.path << "\n";
    for (const RecordedFile& file : kept) text << file.hash << " " << file.size << " " << file.path << "\n";
    return text.str();
}

}  // namespace

Result<Tidied> tidy_and_record(const std::string& folder, const std::vector<PublishedFile>& written) {
    Tidied tidied;
    const fs::path at(folder);
    const fs::path record = at / publish_record_name;
    std::error_code ec;
    // The link itself is examined, not its target, so a record that is a link to a regular file is
    // turned away below.
    const fs::file_status status = fs::symlink_status(record, ec);
    if (status.type() != fs::file_type::not_found && !fs::is_regular_file(status)) {
        tidied.notes.push_back(
            shown(record) + ": is not a regular file, so it is not obeyed and this publish is not recorded");
        return tidied;
    }
    std::vector<RecordedFile> earlier;
    // Without a record, earlier stays empty: nothing is removed and a first record is written at
    // the end.
    if (fs::is_regular_file(status)) {
        const FileRead text = read_bounded_file(record.string(), record_limit);
        // The newline is part of the comparison, so a first line that merely begins like the
        // header, such as one ending in "record 12", does not match.
        if (!text.bytes || !text.bytes->starts_with(std::string(record_header) + "\n")) {
            tidied.notes.push_back(shown(record) +
                                   ": is not a publish's record, so it is not obeyed and this publish is not "
                                   "recorded");
            return tidied;
        }
        std::istringstream lines(*text.bytes);
        std::string line;
        std::getline(lines, line);
        for (int number = 2; std::getline(lines, line); ++number) {
            if (auto file = parse_line(line)) {
                earlier.push_back(std::move(*file));
            } else {
                tidied.notes.push_back(shown(record) + ": line " + std::to_string(number) +
                                       " names no file as a record does: ignored");
            }
        }
    }

    std::vector<RecordedFile> still_there;
    for (const RecordedFile& entry : earlier) {
        // The record is rewritten below, so an entry naming it must not lead to its removal.
        const bool written_now = entry.path == publish_record_name ||
                                 std::any_of(written.begin(), written.end(),
                                             [&](const PublishedFile& f) { return f.path == entry.path; });
        if (written_now) continue;
        const fs::path place = at / entry.path;
        bool gone = false;
        // A refused entry does not go into still_there: the new record drops it, and the next
        // publish no longer considers that file for removal on its account.
        if (auto why = refusal(at, entry, gone)) {
            tidied.notes.push_back("kept " + shown(place) + ": the last publish's record names it, but it " +
                                   *why);
            continue;
        }
        if (gone) continue;
        if (!fs::remove(place, ec) && ec) {
            tidied.notes.push_back("kept " + shown(place) +
                                   ": the last publish wrote it, but it cannot be "
                                   "removed: " +
                                   ec.message());
            still_there.push_back(entry);
            continue;
        }
        tidied.removed.push_back(place.string());
    }
    // Comes after the removals because the text needs still_there. If the write fails, the files
    // are already gone and the caller gets the problem without the lists.
    if (auto problem = write_output(record.string(), record_text(written, still_there))) return *problem;
    return tidied;
}

}  // namespace morvantis::kit
