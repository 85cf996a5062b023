// morvantis-tool publish: the comic's page as a folder and as one file, from a stand-in engine, so that
// what the page is given can be read back here; the browser plays the real one (tests/web/).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/content_hash.h"
#include "kit/tool_command_line.h"
#include "kit/web_publish.h"
#include "support/fixture_data.h"
#include "support/html_structure.h"
#include "support/test_rig.h"
#include "support/tool_run.h"

namespace morvantis::kit {
namespace {

namespace fs = std::filesystem;

using testing::ToolRun;

ToolRun tool(const std::vector<std::string>& arguments) {
    return testing::run_tool_here(arguments);
}

std::vector<std::uint8_t> bytes(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The files of a page's data/comic.bin, read by its layout ("MVCA", a count, then each file's name and
// bytes, every number 32-bit little-endian) and in its order; empty when the archive is not whole.
std::vector<std::pair<std::string, std::string>> archived_files(const std::string& path) {
    // Kept apart from the tool's own code, so that a change to the archive's layout shows up as a
    // failing test. An empty result also stands for a broken archive; the tests compare it with a
    // list that has names in it, so a broken archive fails there.
    const std::string archive = testing::read_text_file(path);
    std::size_t at = 4;
    const auto number = [&]() -> std::size_t {
        // With fewer than four bytes left the result is one more than the archive's size. No
        // length or count can be that large, so the checks in text and in the loop below refuse it
        // without a separate error value.
        if (at + 4 > archive.size()) return archive.size() + 1;
        std::size_t n = 0;
        // The highest byte is taken first: the bytes 05 01 00 00 give 0x105, or 261. Without the
        // cast to unsigned char a byte above 0x7F could be extended with its sign and spoil the
        // higher bits.
        for (int i = 3; i >= 0; --i) n = n << 8 | static_cast<unsigned char>(archive[at + std::size_t(i)]);
        at += 4;
        return n;
    };
    const auto text = [&]() -> std::optional<std::string> {
        const std::size_t n = number();
        // Compared with what is left and not as at + n, so a huge length cannot overflow. It
        // relies on at never passing the end, which holds because at moves only after a check.
        if (n > archive.size() - at) return std::nullopt;
        at += n;
        return archive.substr(at - n, n);
    };
    std::vector<std::pair<std::string, std::string>> files;
    // Has to come before the first call of number or text: it proves that the archive has at least
    // 4 bytes, so at, which starts at 4, is not past the end and the subtraction in text cannot
    // wrap.
    if (archive.substr(0, 4) != "MVCA") return {};
    // A count larger than the archive's size cannot be true, since each file takes at least 8
    // bytes for its two lengths. The loop is then skipped and nothing is returned.
    for (std::size_t count = number(); count > 0 && count <= archive.size(); --count) {
        // Name and contents are read in two statements because both move at, and the name comes
        // first in the archive.
        const auto name = text();
        const auto contents = text();
        if (!name || !contents) return {};
        files.emplace_back(*name, *contents);
    }
    // Bytes left over after the last file make the archive as wrong as missing ones.
    if (at != archive.size()) return {};
    return files;
}

// Three separate folders for each test: the comic's data, an engine made of small files whose
// contents the tests can recognise, and a place for what is published.
class Publish : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        // A fatal failure in SetUp keeps the test's body from running, so no test goes on with a
        // half-written comic.
        ASSERT_TRUE(testing::write_fixture_data(data.path().string(), error)) << error;
        data.write("qavo3",
                   std::vector<std::uint8_t>(340, 7));  // a saved game: the player's, not the comic's
        data.write(".hidden", bytes("x"));
        // The template has the three placeholders that publish fills, one in an element's text,
        // one inside a script and one where the scripts go, so each kind of insertion can be read
        // back.
        engine.write(
            "page.html",
            bytes("<title>@MORVANTIS_TITLE@</title>\n<script>var comic = @MORVANTIS_COMIC@;</script>\n"
                  "@MORVANTIS_SCRIPTS@\n"));
        engine.write("page.js", bytes("page();"));
        // Contains </script> inside a string, which would end the element early if it were put
        // into a one-file page unchanged.
        engine.write("morvantis.js", bytes("engine('</script>');"));
        // The last byte, 0xFF, cannot occur in UTF-8 text, so the engine has to be carried as
        // bytes.
        engine.write("morvantis.wasm", std::vector<std::uint8_t>{0x00, 0x61, 0x73, 0x6D, 0xFF});
    }
    testing::TempDir data, engine, out;
};

TEST_F(Publish, AFolderHoldsThePageTheEngineAndEveryDataFileButTheSaves) {
    const std::string folder = out.file("site");
    // The title has characters that matter in HTML, an ampersand, quotes and angle brackets, and
    // it lands both in the title element and in the script, which need different escapes.
    const ToolRun run = tool({"publish", data.path().string(), folder, "--engine", engine.path().string(),
                              "--title", "Wren & the \"Lamp\" </script>"});
    ASSERT_EQ(run.status, exit_done) << run.err;
    const std::string page = testing::read_text_file(folder + "/index.html");
    EXPECT_TRUE(contains(page, "<title>Wren &amp; the &quot;Lamp&quot; &lt;/script&gt;</title>")) << page;
    EXPECT_TRUE(contains(page, "\"folder\": \"data/\""));
    EXPECT_TRUE(contains(page, "<script src=\"morvantis.js\"></script>"));
    EXPECT_FALSE(contains(page, "qavo3"));
    EXPECT_FALSE(contains(page, ".hidden"));
    // The title inside the script is escaped so that it cannot end the element.
    EXPECT_TRUE(contains(page, "\\u003c/script\\u003e")) << page;
    for (const char* name : {"page.js", "morvantis.js", "morvantis.wasm"})
        EXPECT_EQ(testing::read_text_file(folder + "/" + name), testing::read_text_file(engine.file(name)))
            << name;
    // The data files come in one archive, fetched in one request.
    EXPECT_EQ(testing::files_in(folder + "/data"), std::vector<std::string>{"comic.bin"});
    EXPECT_TRUE(contains(page, "\"archive\": \"comic.bin\"")) << page;
    // The expected names come from the folder itself and not from comic_data_files, so a file that
    // the tool overlooks is noticed.
    std::vector<std::string> data_files;
    for (const auto& entry : fs::directory_iterator(data.path())) {
        const std::string name = entry.path().filename().string();
        if (name != "qavo3" && name != ".hidden") data_files.push_back(name);
    }
    // A directory iterator gives no fixed order. Sorting here also means that the comparison below
    // asks for an archive sorted by name.
    std::sort(data_files.begin(), data_files.end());
    std::vector<std::string> archived_names;
    for (const auto& [name, contents] : archived_files(folder + "/data/comic.bin")) {
        archived_names.push_back(name);
        EXPECT_TRUE(contains(page, "\"" + name + "\"")) << name;
        EXPECT_EQ(contents, testing::read_text_file(data.file(name))) << name;
    }
    EXPECT_EQ(archived_names, data_files);
    // Guards against a comparison that passes because there was hardly anything to compare.
    EXPECT_GT(data_files.size(), 40u);
}

TEST_F(Publish, OneFileEmbedsTheEngineAndTheDataAndNoEarlyScriptEnd) {
    const std::string file = out.file("comic.html");
    const ToolRun run =
        tool({"publish", data.path().string(), file, "--single-file", "--engine", engine.path().string()});
    ASSERT_EQ(run.status, exit_done) << run.err;
    const std::string page = testing::read_text_file(file);
    EXPECT_TRUE(contains(page, "<title>Morvantis</title>"));
    // The five bytes are encoded as 00 61 73 to AGFz and 6D FF to bf8=, the = filling up the last
    // group.
    EXPECT_TRUE(contains(page, "\"wasm\": \"AGFzbf8=\""));  // the engine's bytes, base64
    // In a JavaScript string \/ is the same as /, so the script's value is kept while the HTML
    // parser no longer sees an end tag.
    EXPECT_TRUE(contains(page, "engine('<\\/script>');"));
    EXPECT_TRUE(contains(page, "page();"));
    // With no src attribute in the page, no script or image is fetched from beside it.
    EXPECT_FALSE(contains(page, "src=\""));
    const auto files = comic_data_files(data.path().string());
    ASSERT_TRUE(files.ok());
    // The name followed by a colon and an opening quote shows that the file is a key with its
    // contents as a string, not just a name in a list.
    for (const DataFile& f : files.value()) EXPECT_TRUE(contains(page, "\"" + f.name + "\": \"")) << f.name;
    EXPECT_FALSE(contains(page, "qavo3"));
    EXPECT_FALSE(fs::exists(out.file("data")));
}

TEST_F(Publish, TheComicsIdFollowsItsFilesAndNothingElse) {
    const auto first = comic_data_files(data.path().string());
    ASSERT_TRUE(first.ok());
    // A second saved game beside the qavo3 that SetUp wrote; the id has to stay the same.
    data.write("qavo5", std::vector<std::uint8_t>(340, 1));
    const auto with_save = comic_data_files(data.path().string());
    ASSERT_TRUE(with_save.ok());
    EXPECT_EQ(comic_id(first.value()), comic_id(with_save.value()));
    std::vector<DataFile> changed = first.value();
    // Flipping one bit always changes the byte, whatever its value. The last file must not be
    // empty, since back() needs a byte to return.
    changed.back().bytes.back() ^= 1;
    EXPECT_NE(comic_id(changed), comic_id(first.value()));
    std::vector<DataFile> renamed = first.value();
    // Only the name changes here and the bytes stay, so the id has to cover names as well as
    // contents.
    renamed.front().name += "x";
    EXPECT_NE(comic_id(renamed), comic_id(first.value()));
    EXPECT_EQ(comic_id(first.value()).size(), 16u);
}

// A missing engine or missing data is a problem found while working and gives exit_problems; a
// command line without OUT, or with --title and no value, gives exit_usage. In the first two cases
// the output folder must not even have been made.
TEST_F(Publish, WithoutTheEngineOrTheDataNothingIsWritten) {
    const std::string folder = out.file("site");
    const ToolRun no_engine = tool({"publish", data.path().string(), folder, "--engine", out.file("none")});
    EXPECT_EQ(no_engine.status, exit_problems);
    EXPECT_TRUE(contains(no_engine.err, "--engine")) << no_engine.err;
    EXPECT_FALSE(fs::exists(folder));
    const ToolRun no_data =
        tool({"publish", out.file("missing"), folder, "--engine", engine.path().string()});
    EXPECT_EQ(no_data.status, exit_problems);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(tool({"publish", data.path().string()}).status, exit_usage);
    EXPECT_EQ(tool({"publish", data.path().string(), folder, "--title"}).status, exit_usage);
}

// A publish into a folder a publish wrote before: what the earlier one's record names and this one
// does not write goes, when it lies inside the folder, reached through no link, as written; everything
// else in the folder and around it stays as it was.
struct LeftoverCase {
    const char* what;
    // Plants files in the published SITE and OUTSIDE it; gives lines for SITE's record.
    std::function<std::string(const fs::path& site, const fs::path& outside)> arrange;
    std::vector<std::string> gone;  // paths in SITE the second publish removes
    std::string said;               // a part of what it says after "wrote"; empty: nothing
    bool recorded = true;           // whether it replaces the record (or leaves it as it was)
};

// Writes a record's line as the tool is expected to: hash, size and path, parted by spaces. The
// new record is compared with lines made here, so a change of the format has to be made in both
// places. It touches no file, so a case can also make lines for paths that do not exist or that
// hold something else.
std::string record_line(const std::string& path, const std::string& contents) {
    return content_hash_text(content_hash(content_hash_start, contents)) + " " +
           std::to_string(contents.size()) + " " + path + "\n";
}

void write_text(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Writes `contents` at `path`, making its folders; the record's line for it.
std::string plant(const fs::path& folder, const std::string& path, const std::string& contents) {
    // Only the file is written; the line goes back to the case, which returns it to have it
    // recorded or drops it to leave the file unknown to the publish.
    fs::create_directories((folder / path).parent_path());
    write_text((folder / path).string(), contents);
    return record_line(path, contents);
}

// Each arrange runs on a folder that has just been published, so the five page files and the
// record are already there. A case that returns an empty string leaves the record as it then
// stands.
const LeftoverCase leftover_cases[] = {
    {"an older publish's data files beside the one archive",
     [](const fs::path& site, const fs::path&) {
         return plant(site, "data/texte1.bin", "old") + plant(site, "data/Palette.dat", "older") +
                plant(site, "morvantis.data", "oldest");
     },
     {"data/texte1.bin", "data/Palette.dat", "morvantis.data"},
     "the last publish wrote it and this one does not"},
    {"the author's own files, in the folder and in data/",
     [](const fs::path& site, const fs::path&) {
         // The returned lines are dropped on purpose: no record names these files, so both have to
         // stay, even the one in data/.
         plant(site, "notes.txt", "mine");
         plant(site, "data/extra.bin", "mine too");
         return std::string();
     },
     {},
     ""},
    {"a recorded file the author has changed since",
     [](const fs::path& site, const fs::path&) {
         // Both texts are 12 characters long, so the size agrees and only the hash tells that the
         // file was changed.
         plant(site, "about.html", "the author's");
         return record_line("about.html", "as published");
     },
     {},
     "about.html: the last publish's record names it, but it was changed since that publish wrote it"},
    {"a record naming files outside the folder",
     [](const fs::path&, const fs::path& outside) {
         // The hash and size of the first three lines fit victim.txt exactly, so nothing but the
         // path can save it: it is reached by .., by an absolute path and by .. behind a real
         // folder. The other lines spell page files in another way or give no path at all.
         plant(outside, "victim.txt", "precious");
         return record_line("../outside/victim.txt", "precious") +
                record_line((outside / "victim.txt").string(), "precious") +
                record_line("data/../../outside/victim.txt", "precious") + record_line("./index.html", "x") +
                record_line("data//comic.bin", "x") + record_line("", "x");
     },
     {},
     "but it lies outside the folder"},
    {"a record naming files through links out of the folder",
     [](const fs::path& site, const fs::path& outside) {
         // Again the recorded hash and size fit the file. One path goes through a linked folder
         // and the other is itself a link, and neither may lead to a removal.
         plant(outside, "victim.txt", "precious");
         fs::create_directory_symlink(outside, site / "linked");
         fs::create_symlink(outside / "victim.txt", site / "old.js");
         return record_line("linked/victim.txt", "precious") + record_line("old.js", "precious");
     },
     {},
     "old.js: the last publish's record names it, but it is a link"},
    {"a record with lines that name no file",
     [](const fs::path& site, const fs::path&) {
         return "victim.txt\n" + record_line("notes.txt", "mine").substr(1) +
                "zzzzzzzzzzzzzzzz 4 notes.txt\n" + plant(site, "gone.txt", "old");
     },
     {"gone.txt"},
     "line 7 names no file as a record does: ignored"},
    {"a record that is a link out of the folder",
     [](const fs::path& site, const fs::path& outside) {
         // The linked record is whole and names a file that fits it, so data/texte1.bin would be
         // removed if the link were followed. The old record is removed first because
         // create_symlink fails on a path that exists. Returning nothing matters too: a line to
         // append would be written through the link.
         const std::string line = plant(site, "data/texte1.bin", "old");
         write_text((outside / "record").string(), "morvantis-tool publish record 1\n" + line);
         fs::remove(site / ".morvantis-publish");
         fs::create_symlink(outside / "record", site / ".morvantis-publish");
         return std::string();
     },
     {},
     ".morvantis-publish: is not a regular file, so it is not obeyed and this publish is not recorded",
     false},
    {"the author's file where the record goes",
     [](const fs::path& site, const fs::path&) {
         // The text names the leftover but has neither the heading nor the hash of a record, so
         // the leftover stays and the author's file is not overwritten.
         plant(site, "data/texte1.bin", "old");
         write_text((site / ".morvantis-publish").string(), "data/texte1.bin\n");
         return std::string();
     },
     {},
     ".morvantis-publish: is not a publish's record, so it is not obeyed and this publish is not recorded",
     false},
    {"a folder published before publishes kept records",
     [](const fs::path& site, const fs::path&) {
         // Without a record the leftover cannot be told from the author's files, so it stays and
         // nothing is said of it. The second publish does write a record.
         fs::remove(site / ".morvantis-publish");
         plant(site, "data/texte1.bin", "old");
         return std::string();
     },
     {},
     ""},
};

// In the order in which a new record lists them, since the test builds the expected record by
// going through this list.
const std::vector<std::string> page_files = {"index.html", "page.js", "morvantis.js", "morvantis.wasm",
                                             "data/comic.bin"};

// Every file under `folder` (links not followed) with its contents, or a link with where it points;
// but the page's files in site/, which each publish writes.
std::map<std::string, std::string> tree_of(const fs::path& folder) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        // Dropping the five characters of "site/" turns site/data/comic.bin into data/comic.bin,
        // the form used in page_files. The prefix is tested first, so substr runs only on names
        // that have it.
        const bool page_file = name.starts_with("site/") && std::find(page_files.begin(), page_files.end(),
                                                                      name.substr(5)) != page_files.end();
        if (page_file) continue;
        // Links are asked for first because is_regular_file follows a link and would answer for
        // its target. Folders are not recorded, so an emptied one makes no difference to the
        // comparison.
        if (entry.is_symlink())
            tree[name] = "-> " + fs::read_symlink(entry.path()).string();
        else if (entry.is_regular_file())
            tree[name] = testing::read_text_file(entry.path().string());
    }
    return tree;
}

TEST_F(Publish, AFolderPublishedAgainLosesOnlyWhatTheLastPublishWroteAndThisOneDoesNot) {
    for (const LeftoverCase& c : leftover_cases) {
        SCOPED_TRACE(c.what);
        // site and outside lie side by side in a folder of the case's own, so ../outside in a
        // record really leads there and one tree_of covers both.
        testing::TempDir top;
        const fs::path site = top.path() / "site", outside = top.path() / "outside";
        fs::create_directories(outside);
        const std::vector<std::string> args = {"publish", data.path().string(), site.string(), "--engine",
                                               engine.path().string()};
        const ToolRun first = tool(args);
        ASSERT_EQ(first.status, exit_done) << first.err;
        const std::string wrote = "wrote " + site.string() + ": 5 files of the comic's page\n";
        EXPECT_EQ(first.out, wrote);
        const fs::path record = site / ".morvantis-publish";
        const std::string lines = c.arrange(site, outside);
        // Reading the record and writing it back with the lines at its end keeps what the first
        // publish recorded, so the page's own files are still named in it.
        if (!lines.empty()) write_text(record.string(), testing::read_text_file(record.string()) + lines);
        // Taken after arrange and before the second publish: this is the state that has to
        // survive, less what the case says goes. The ASSERT on erase also proves that each file
        // meant to go was there.
        std::map<std::string, std::string> expected = tree_of(top.path());
        for (const std::string& path : c.gone) ASSERT_EQ(expected.erase("site/" + path), 1u) << path;
        // A record that gets replaced is checked by itself below. When the case says it is not
        // replaced, it stays in expected and so has to be unchanged.
        if (c.recorded) expected.erase("site/.morvantis-publish");

        const ToolRun again = tool(args);
        ASSERT_EQ(again.status, exit_done) << again.err;
        // When nothing should be said, the output has to be the one line and no more; the check
        // after it would pass with anything added, because every text contains the empty one.
        if (c.said.empty()) {
            EXPECT_EQ(again.out, wrote);
        }
        EXPECT_TRUE(again.out.starts_with(wrote) && contains(again.out, c.said)) << again.out;
        for (const std::string& path : c.gone)
            EXPECT_TRUE(contains(again.out, "removed " + (site / path).string() + ": ")) << again.out;
        std::map<std::string, std::string> after = tree_of(top.path());
        if (!c.recorded) {
            EXPECT_EQ(after, expected);
            continue;
        }
        // The new record names the page's files and nothing else.
        std::string wanted = "morvantis-tool publish record 1\n";
        for (const std::string& name : page_files)
            wanted += record_line(name, testing::read_text_file((site / name).string()));
        // A missing record is inserted here as an empty text, so the comparison fails instead of
        // throwing.
        EXPECT_EQ(after["site/.morvantis-publish"], wanted);
        after.erase("site/.morvantis-publish");
        EXPECT_EQ(after, expected);
        // and a third publish finds nothing more to remove.
        EXPECT_EQ(tool(args).out, wrote);
    }
}

// Hostile titles, stray and oddly named files, and outputs that overlap the data, against the real
// page's template: each case gives its clear error, changing nothing, or a page whole and as the
// template has it, the title standing as text wherever it lands, and exactly the comic's files.
struct HostileCase {
    const char* what;
    std::string title;
    bool single_file;
    // Plants files in DATA; gives OUT (the name of the page or folder) when it is not out/site.
    std::function<std::string(const testing::TempDir& data, const testing::TempDir& out)> arrange;
    std::string error;  // a part of the error; empty when the page is written
};

// Leaves the data as it is; the unused parameter is there to fit the type of arrange.
std::string plain_out(const testing::TempDir&, const testing::TempDir& out) {
    return out.file("site");
}

// None of these belongs to the comic, so none may reach the page or change its id. The names try
// characters with a meaning in addresses, a placeholder, the page's own names and a data file's
// name with an ending added.
std::string stray_files(const testing::TempDir& data, const testing::TempDir& out) {
    for (const char* name : {"readme#1.txt", "a?b.bin", "%41.bin", "x@MORVANTIS_SCRIPTS@", "comic.html",
                             "index.html", "texte1.bin.bak"})
        data.write(name, bytes("stray"));
    fs::create_symlink("/etc/hostname", data.path() / "link.bin");
    return out.file("site");
}

// A title with a placeholder's name shows whether filling one placeholder lets the next one act on
// text just put in. "&amp;" has to come back as "&amp;" and not as "&". The bytes E2 80 A8 are
// U+2028, a line separator.
const HostileCase hostile_cases[] = {
    {"a title that names the comic's placeholder", "@MORVANTIS_COMIC@ onfocus=window.PWNED=document.domain ",
     false, plain_out, ""},
    {"the same in one file", "@MORVANTIS_COMIC@ onfocus=window.PWNED=document.domain ", true, plain_out, ""},
    {"a title that names the scripts' placeholder", "x@MORVANTIS_SCRIPTS@", false, plain_out, ""},
    {"a title that ends the attribute and the element", "\"'><script>PWNED=1</script><!--", true, plain_out,
     ""},
    {"references and separators", "&amp; &lt;b&gt; \xE2\x80\xA8 </title> \xC3\xA9", false, plain_out, ""},
    {"stray files, odd names and a link beside the comic", "Plain", false, stray_files, ""},
    {"the same in one file", "Plain", true,
     [](const testing::TempDir& data, const testing::TempDir& out) {
         // Called for the files it plants; the folder it returns is dropped because this case
         // writes a single file.
         stray_files(data, out);
         return out.file("comic.html");
     },
     ""},
    {"one file inside DATA", "Plain", true,
     [](const testing::TempDir& data, const testing::TempDir&) { return data.file("comic.html"); },
     "is inside the data directory"},
    {"OUT is DATA", "Plain", false,
     [](const testing::TempDir& data, const testing::TempDir&) { return data.path().string() + "/"; },
     "is the data directory"},
    {"OUT is DATA by another name", "Plain", false,
     [](const testing::TempDir& data, const testing::TempDir&) {
         // The link points back at DATA, so self/. is the same folder under a path that does not
         // look like it.
         fs::create_symlink(data.path(), data.path() / "self");
         return data.file("self") + "/.";
     },
     "is the data directory"},
    {"a folder inside DATA", "Plain", false,
     [](const testing::TempDir& data, const testing::TempDir&) { return data.file("site"); },
     "is inside the data directory"},
    {"DATA inside OUT", "Plain", false,
     [](const testing::TempDir& data, const testing::TempDir&) { return data.path().parent_path().string(); },
     "holds the data directory"},
    {"a title with a terminal escape", "\x1b]0;owned\x07", false, plain_out, "the title: holds a control"},
    {"a title that is not UTF-8", "caf\xE9", true, plain_out, "the title: is not UTF-8 text"},
    {"a FIFO named like a data file", "Plain", false,
     [](const testing::TempDir& data, const testing::TempDir& out) {
         // mkfifo fails on a path that exists, so the real file goes first. Opening a FIFO to read
         // waits for a writer, so the tool has to refuse it by its kind or this case would hang.
         fs::remove(data.path() / "texte1.bin");
         ::mkfifo(data.file("texte1.bin").c_str(), 0644);
         return out.file("site");
     },
     "texte1.bin: is a FIFO"},
};

// The comic's description the page's script gives.
nlohmann::json comic_of(const testing::HtmlPage& page) {
    // Cuts the JSON out from between the assignment and the closing semicolon. Both ends are
    // checked first, and the prefix ends in a space, so the length cannot go below zero. Without
    // such a script the result is null, which the caller catches with is_object.
    for (const testing::HtmlTag& tag : page.tags) {
        constexpr std::string_view start = "window.morvantisComic = ";
        if (tag.name == "script" && tag.text.starts_with(start) && tag.text.ends_with(";"))
            return nlohmann::json::parse(tag.text.substr(start.size(), tag.text.size() - start.size() - 1));
    }
    return nullptr;
}

// Takes the first tag of that name that has the attribute; "(none)" keeps a missing attribute
// apart from an empty one.
std::string attribute(const testing::HtmlPage& page, const std::string& tag, const std::string& name) {
    for (const testing::HtmlTag& t : page.tags)
        if (t.name == tag)
            for (const auto& [n, value] : t.attributes)
                if (n == name) return value;
    return "(none)";
}

TEST_F(Publish, HostileInputsGiveAClearErrorOrAWholePageAsTheTemplateHasIt) {
    // Replaces the small template of SetUp, so that the structure under test is that of the page
    // really shipped.
    engine.write("page.html", bytes(testing::read_text_file(MORVANTIS_SOURCE_DIR "/src/host/web/page.html")));
    // Each case below gets the same fixture data in a folder of its own, so these names and this
    // id are what it has to give, whatever is planted beside them.
    const auto clean = comic_data_files(data.path().string());
    ASSERT_TRUE(clean.ok());
    std::vector<std::string> comic_names;
    for (const DataFile& f : clean.value()) comic_names.push_back(f.name);
    const std::string clean_id = comic_id(clean.value());

    // The structure each form of the page has with a plain title.
    std::string structure[2];
    // The two forms differ in their tags, so each has its own plain page to be compared with:
    // index 0 is the folder, index 1 the single file.
    for (const bool single : {false, true}) {
        testing::TempDir site;
        const std::string at = site.file(single ? "comic.html" : "site");
        std::vector<std::string> args = {"publish", data.path().string(), at, "--engine",
                                         engine.path().string()};
        if (single) args.push_back("--single-file");
        ASSERT_EQ(tool(args).status, exit_done);
        const testing::HtmlPage page =
            testing::read_html(testing::read_text_file(single ? at : at + "/index.html"));
        ASSERT_EQ(page.problem, "");
        structure[single] = testing::html_structure(page);
        // Makes sure that the structure does list tags with their attributes, or the comparisons
        // below would show nothing. A change to the canvas attributes in page.html has to be
        // repeated here.
        ASSERT_NE(structure[single].find("canvas id width height tabindex aria-label\n"), std::string::npos)
            << structure[single];
    }

    for (const HostileCase& c : hostile_cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir hostile_data, hostile_out;
        std::string error;
        ASSERT_TRUE(testing::write_fixture_data(hostile_data.path().string(), error)) << error;
        // Runs before the listing of the data folder, so that planted files count as present
        // before the publish.
        const std::string out_path = c.arrange(hostile_data, hostile_out);
        const std::vector<std::string> data_before = testing::files_in(hostile_data.path());
        std::vector<std::string> args = {"publish",  hostile_data.path().string(), out_path,
                                         "--engine", engine.path().string(),       "--title",
                                         c.title};
        if (c.single_file) args.push_back("--single-file");
        const ToolRun run = tool(args);
        // A refusal has to leave no trace: the data folder lists the same files and the output
        // folder is empty, even where OUT was to lie inside DATA.
        if (!c.error.empty()) {
            EXPECT_EQ(run.status, exit_problems) << run.out;
            EXPECT_TRUE(contains(run.err, c.error)) << run.err;
            EXPECT_FALSE(contains(run.out, "wrote")) << run.out;
            EXPECT_EQ(testing::files_in(hostile_data.path()), data_before);
            EXPECT_EQ(testing::files_in(hostile_out.path()), std::vector<std::string>{});
            continue;
        }
        ASSERT_EQ(run.status, exit_done) << run.err;
        EXPECT_TRUE(contains(run.out, "wrote ")) << run.out;
        const std::string page_text =
            testing::read_text_file(c.single_file ? out_path : out_path + "/index.html");
        const testing::HtmlPage page = testing::read_html(page_text);
        ASSERT_EQ(page.problem, "");
        // If a title could end its attribute or element, it would add tags or attributes and the
        // structure would differ from that of the plain page.
        EXPECT_EQ(testing::html_structure(page), structure[c.single_file]);
        // Equal to the raw title after the page is read as HTML, so it was escaped once, neither
        // left as it was nor escaped twice.
        EXPECT_EQ(attribute(page, "canvas", "aria-label"), c.title);
        for (const testing::HtmlTag& t : page.tags)
            if (t.name == "title") {
                EXPECT_EQ(t.text, c.title);
            }
        const nlohmann::json comic = comic_of(page);
        ASSERT_TRUE(comic.is_object());
        EXPECT_EQ(comic.at("title"), c.title);
        EXPECT_EQ(comic.at("id"), clean_id);
        if (c.single_file) {
            // nlohmann::json keeps an object's keys sorted, so this comparison also relies on
            // comic_names being in that order. In the folder form files is an array, which keeps
            // the order the page gives.
            std::vector<std::string> embedded;
            for (const auto& [name, unused] : comic.at("embedded").items()) embedded.push_back(name);
            EXPECT_EQ(embedded, comic_names);
            continue;
        }
        EXPECT_EQ(comic.at("files").get<std::vector<std::string>>(), comic_names);
        // Every file the page lists is in its archive, as DATA has it, and nothing else is.
        EXPECT_EQ(testing::files_in(out_path + "/data"), std::vector<std::string>{"comic.bin"});
        std::vector<std::string> archived_names;
        for (const auto& [name, contents] : archived_files(out_path + "/data/comic.bin")) {
            archived_names.push_back(name);
            EXPECT_EQ(contents, testing::read_text_file(hostile_data.file(name))) << name;
        }
        EXPECT_EQ(archived_names, comic_names);
    }
}

}  // namespace
}  // namespace morvantis::kit
