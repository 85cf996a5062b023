/*
 * Publishes a comic as a folder or as one HTML file. publish_comic refuses overlapping places,
 * reads the comic's data and the engine, and builds the page and the archive in memory before it
 * writes anything, so a missing input or a bad title leaves the output untouched. Then it writes
 * the files, reads them back and, for a folder, lets tidy_and_record finish. The first problem met
 * at any step ends the work and is returned to the caller.
 */
#include "kit/web_publish.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <span>
#include <string_view>
#include <system_error>

#include "common/quote_input.h"
#include "kit/comic_archive.h"
#include "kit/output_files.h"

#ifndef MORVANTIS_WEB_ENGINE_FROM_BINARY
// Relative to the folder of the running program; a build may define another path.
#define MORVANTIS_WEB_ENGINE_FROM_BINARY "../share/morvantis/web"
#endif

namespace morvantis::kit {

namespace fs = std::filesystem;

namespace {

// The order matters: publish_comic takes the template from index 0, the page's script from 1, the
// engine's script from 2 and the wasm from 3.
constexpr std::array<std::string_view, 4> engine_files = {"page.html", "page.js", "morvantis.js",
                                                          "morvantis.wasm"};

Result<Bytes> engine_file(const std::string& engine_directory, std::string_view name) {
    const std::string path = (fs::path(engine_directory) / name).string();
    Result<Bytes> bytes = read_input(path);
    if (!bytes.ok())
        return file_problem(path,
                            "cannot read the web engine's file (`make web` builds it, and an installation "
                            "made after that holds it; or name its folder with --engine)");
    return bytes;
}

std::string text_of(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The span only points into `text`, so the string must outlive it and stay unchanged.
std::span<const std::uint8_t> bytes_of(const std::string& text) {
    return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// Where a path really is: absolute, links followed as far as it exists, without a trailing separator.
fs::path real_place(const std::string& path) {
    std::error_code ec;
    fs::path place = fs::weakly_canonical(fs::absolute(path, ec), ec);
    // A path that ends in a separator has an empty last element, which would make "/a/b/" differ
    // from "/a/b" in the comparisons below.
    if (!place.has_filename()) place = place.parent_path();
    return place;
}

// Whether `inner` is `outer` or lies inside it.
bool within(const fs::path& inner, const fs::path& outer) {
    // Compares whole path elements, so "/a/bc" is not inside "/a/b" although the text begins
    // alike. Reaching the end of `outer` means that all its elements matched.
    return std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end()).first == outer.end();
}

// The page's files and the comic's data would be one: each publishing would take the last one's page as
// the comic's, and change the comic's id, which keys the readers' saves.
std::optional<Problem> nested_problem(const PublishRequest& request) {
    const fs::path out = real_place(request.out);
    const fs::path data = real_place(request.data_directory);
    const std::string shown = "\"" + quote_input(request.data_directory, quoted_path_chars) + "\"";
    // Tested before the other two, because within() also holds for equal paths and would give the
    // less exact message.
    if (out == data) return file_problem(request.out, "is the data directory: publish the comic outside it");
    if (within(out, data))
        return file_problem(request.out,
                            "is inside the data directory " + shown + ": publish the comic outside it");
    if (within(data, out))
        return file_problem(request.out,
                            "holds the data directory " + shown + ": publish the comic outside it");
    return std::nullopt;
}

// Whether the file at `path` holds exactly `bytes`.
std::optional<Problem> not_as_written(const std::string& path, std::span<const std::uint8_t> bytes) {
    // The limit is one byte above the expected size, so a longer file cannot pass by having only
    // its beginning read.
    const Result<Bytes> back = read_input(path, bytes.size() + 1);
    if (!back.ok()) return file_problem(path, "is not there as the page needs it: " + back.problem().text);
    // With both ends given, std::equal also compares the lengths, so a file cut short fails too.
    if (!std::equal(bytes.begin(), bytes.end(), back.value().begin(), back.value().end()))
        return file_problem(path, "does not hold what was written for the page");
    return std::nullopt;
}

}  // namespace

Result<std::vector<DataFile>> comic_data_files(const std::string& directory) {
    std::error_code ec;
    if (!fs::is_directory(directory, ec)) return file_problem(directory, "is not a directory");
    ComicFiles comic = read_comic_files(directory);
    // Checked before the empty case, so that a file that cannot be read is reported with its own
    // reason. Only the first such file is named.
    if (!comic.unreadable.empty())
        return file_problem(comic.unreadable.front().path, comic.unreadable.front().why);
    if (comic.files.empty())
        return file_problem(directory, "holds none of the comic's data files (Palette.dat, garde0.bin, ...)");
    // A member of a local is not moved by a plain return; without std::move the bytes of every
    // file would be copied.
    return std::move(comic.files);
}

std::string default_engine_directory() {
    std::error_code ec;
    // On Linux this link names the running program. Where it cannot be read, the fallback is
    // relative to the current directory.
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "build/wasm";
    const fs::path folder = program.parent_path();
    // A build tree holds its CMake cache beside the programs; an installation never does.
    if (fs::exists(folder / "CMakeCache.txt", ec)) return (folder.parent_path() / "wasm").string();
    // A program in /usr/bin gives /usr/share/morvantis/web with the default path; the ".." is
    // resolved in the text alone, without looking at the disk.
    return (folder / MORVANTIS_WEB_ENGINE_FROM_BINARY).lexically_normal().string();
}

Result<Published> publish_comic(const PublishRequest& request) {
    if (auto problem = nested_problem(request)) return *problem;
    auto data = comic_data_files(request.data_directory);
    if (!data.ok()) return data.problem();
    std::array<Bytes, engine_files.size()> engine;
    for (std::size_t i = 0; i < engine_files.size(); ++i) {
        auto file = engine_file(request.engine_directory, engine_files[i]);
        if (!file.ok()) return file.problem();
        engine[i] = std::move(file).value();
    }
    // Taken before the next line moves the files out of `data`.
    const std::string id = comic_id(data.value());
    // The three empty values are the two scripts and the wasm, filled in only for a single file; a
    // folder gets them as files of their own.
    PageContent content{request.title, id, std::move(data).value(), request.single_file, {}, {}, {}};
    if (request.single_file) {
        content.engine_script = text_of(engine[2]);
        content.page_script = text_of(engine[1]);
        content.wasm = engine[3];
    }
    // Beside the page the comic's files go in one archive, fetched in one request.
    const Bytes archive = request.single_file ? Bytes{} : comic_archive(content.files);
    const Result<std::string> made = comic_page(text_of(engine[0]), content);
    if (!made.ok()) return made.problem();
    const std::string& page = made.value();

    // Each file written, then each read back: "wrote" is said only of a page that has every file it lists.
    std::vector<PublishedFile> files;
    const fs::path out(request.out);
    if (request.single_file) {
        files.push_back({request.out, bytes_of(page)});
    } else {
        files.push_back({"index.html", bytes_of(page)});
        // Starts at 1 because page.html is only the template: its filled form goes out as
        // index.html.
        for (std::size_t i = 1; i < engine.size(); ++i)
            files.push_back({std::string(engine_files[i]), engine[i]});
        files.push_back({"data/" + std::string(comic_archive_name), archive});
        std::error_code ec;
        // Makes the output folder as well when it is missing; folders that already exist are no
        // error.
        fs::create_directories(out / "data", ec);
        if (ec) return file_problem(request.out, "cannot make the folder: " + ec.message());
    }
    // In a folder the entries keep paths relative to it, and tidy_and_record gets them in that
    // form; for a single file the path is already the full one.
    const auto place = [&](const PublishedFile& file) {
        return request.single_file ? file.path : (out / file.path).string();
    };
    Published published;
    for (const PublishedFile& file : files) {
        if (auto problem = write_output(place(file), file.bytes)) return *problem;
        published.written.push_back(place(file));
    }
    // A second loop, not a check after each write, so that a later write that disturbed an earlier
    // file is noticed too.
    for (const PublishedFile& file : files)
        if (auto problem = not_as_written(place(file), file.bytes)) return *problem;
    if (request.single_file) return published;
    // Reached only when every file has been read back as written, so a publish that failed earlier
    // never gets to the tidying.
    auto tidied = tidy_and_record(request.out, files);
    if (!tidied.ok()) return tidied.problem();
    published.tidied = std::move(tidied).value();
    return published;
}

}  // namespace morvantis::kit
