/*
 * Gathers the data files that make up a comic and reduces them to one identifier. The names are
 * formed first, then each is looked up in a single listing of the directory and read whole. A name
 * with no match is passed over, while a match that fails to read is set aside with its reason. The
 * identifier depends on the order of the list it is given, so it repeats only for lists in the
 * same order, which the reader ensures by sorting.
 */
#include "game/files/comic_files.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "common/content_hash.h"
#include "common/read_file.h"
#include "game/files/data_files.h"
#include "game/record/rules.h"

namespace morvantis {

namespace {

namespace fs = std::filesystem;

// Each chapter's templates with the digit the chapter puts in them at index 5 ("str0.dat" at 3).
struct ChapterTemplate {
    const char* name;
    int digit_at;
};
constexpr std::array<ChapterTemplate, 5> chapter_templates = {
    {{"prese0.bin", 5}, {"image0.bin", 5}, {"texte0.bin", 5}, {"music0.bin", 5}, {"str0.dat", 3}}};

}  // namespace

std::vector<std::string> comic_file_names() {
    std::vector<std::string> names = {
        "Palette.dat", "garde0.bin", "final1.bin",
        make_file_name("texte0.bin", 5, char('0' + chapter_titles_digit)).c_str()};
    // The digit is added to '0', so a played chapter must be 0 to 9: 10 would put ':' in the name.
    for (const std::uint16_t chapter : played_chapters)
        for (const ChapterTemplate& t : chapter_templates)
            if (chapter != 0 || t.digit_at != 3)  // chapter 0 plays the built-in story tables
                names.emplace_back(make_file_name(t.name, t.digit_at, char('0' + chapter)).c_str());
    return names;
}

ComicFiles read_comic_files(const std::string& directory) {
    // The directory's names, sorted, so that of two names differing only in case the same one is taken
    // every time; the game's own name is taken first when it is there.
    std::vector<std::string> present;
    std::error_code ec;
    // With the error code, a directory that cannot be opened yields no names, and so an empty
    // comic, instead of an exception.
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec))
        present.push_back(it->path().filename().string());
    std::sort(present.begin(), present.end());

    ComicFiles comic;
    for (const std::string& name : comic_file_names()) {
        auto found = std::find(present.begin(), present.end(), name);
        // Sorting is by byte value, so with both PALETTE.DAT and palette.dat present and no
        // Palette.dat, the upper-case one is taken.
        if (found == present.end())
            found = std::find_if(present.begin(), present.end(), [&name](const std::string& p) {
                return ::strcasecmp(p.c_str(), name.c_str()) == 0;
            });
        if (found == present.end()) continue;
        const std::string path = (fs::path(directory) / *found).string();
        const FileRead read = read_bounded_file(path, default_read_limit);
        if (!read.bytes) {
            comic.unreadable.push_back({path, read.problem});
            continue;
        }
        comic.files.push_back(
            ComicFile{*found, std::vector<std::uint8_t>(read.bytes->begin(), read.bytes->end())});
    }
    std::sort(comic.files.begin(), comic.files.end(),
              [](const ComicFile& a, const ComicFile& b) { return a.name < b.name; });
    return comic;
}

std::string comic_id(const std::vector<ComicFile>& files) {
    std::uint64_t hash = content_hash_start;
    const auto mix = [&hash](std::uint8_t byte) { hash = content_hash_byte(hash, byte); };
    for (const ComicFile& file : files) {
        for (const char c : file.name) mix(std::uint8_t(c));
        // A file name cannot contain a zero byte, so this marks where the name ends and the size
        // begins.
        mix(0);
        for (int shift = 0; shift < 64; shift += 8) mix(std::uint8_t(file.bytes.size() >> shift));
        for (const std::uint8_t b : file.bytes) mix(b);
    }
    return content_hash_text(hash);
}

}  // namespace morvantis
