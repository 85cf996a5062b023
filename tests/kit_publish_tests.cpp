// morvantis-tool publish: the comic's page as a folder and as one file, from a stand-in engine, so that
// what the page is given can be read back here; the browser plays the real one (tests/web/).
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "kit/tool_command_line.h"
#include "kit/web_publish.h"
#include "support/fixture_data.h"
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

class Publish : public ::testing::Test {
  protected:
    // Fills the data folder with the fixture comic plus two files that must not be published, and
    // the engine folder with small replacements for the real files. A fatal failure here keeps the
    // test body from running.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(testing::write_fixture_data(data.path().string(), error)) << error;
        data.write("qavo3",
                   std::vector<std::uint8_t>(340, 7));  // a saved game: the player's, not the comic's
        data.write(".hidden", bytes("x"));
        // The template has one marker each for the title, the comic's description and the scripts;
        // the tests read the finished page to see what replaced them.
        engine.write(
            "page.html",
            bytes("<title>@MORVANTIS_TITLE@</title>\n<script>var comic = @MORVANTIS_COMIC@;</script>\n"
                  "@MORVANTIS_SCRIPTS@\n"));
        engine.write("page.js", bytes("page();"));
        // The closing tag inside this string would end an inline script element early, which the
        // single-file test relies on.
        engine.write("morvantis.js", bytes("engine('</script>');"));
        // The last byte, 0xFF, cannot occur in UTF-8 text, so the file has to be carried as
        // binary.
        engine.write("morvantis.wasm", std::vector<std::uint8_t>{0x00, 0x61, 0x73, 0x6D, 0xFF});
    }
    // GoogleTest makes a new fixture object for each test, so files written by one test are not
    // seen by the next.
    testing::TempDir data, engine, out;
};

TEST_F(Publish, AFolderHoldsThePageTheEngineAndEveryDataFileButTheSaves) {
    const std::string folder = out.file("site");
    // The title holds an ampersand, quotes and a closing script tag because it is placed both in
    // HTML and inside a script, and each place needs its own escaping.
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
    // Counts the files compared, so that the loop cannot pass merely because the folder was nearly
    // empty.
    std::size_t data_files = 0;
    // Walks the source folder rather than the published one, so a data file that was left out
    // fails the test.
    for (const auto& entry : fs::directory_iterator(data.path())) {
        const std::string name = entry.path().filename().string();
        const bool published = fs::exists(folder + "/data/" + name);
        if (name == "qavo3" || name == ".hidden") {
            EXPECT_FALSE(published) << name;
            continue;
        }
        ++data_files;
        EXPECT_TRUE(contains(page, "\"" + name + "\"")) << name;
        EXPECT_EQ(testing::read_text_file(folder + "/data/" + name),
                  testing::read_text_file(entry.path().string()))
            << name;
    }
    EXPECT_GT(data_files, 40u);
}

TEST_F(Publish, OneFileEmbedsTheEngineAndTheDataAndNoEarlyScriptEnd) {
    const std::string file = out.file("comic.html");
    const ToolRun run =
        tool({"publish", data.path().string(), file, "--single-file", "--engine", engine.path().string()});
    ASSERT_EQ(run.status, exit_done) << run.err;
    const std::string page = testing::read_text_file(file);
    EXPECT_TRUE(contains(page, "<title>Morvantis</title>"));
    // 00 61 73 encodes to AGFz, and the remaining 6D FF to bf8 with one padding sign.
    EXPECT_TRUE(contains(page, "\"wasm\": \"AGFzbf8=\""));  // the engine's bytes, base64
    // In a JavaScript string the backslash before the slash changes nothing, but the HTML parser
    // no longer sees a closing tag.
    EXPECT_TRUE(contains(page, "engine('<\\/script>');"));
    EXPECT_TRUE(contains(page, "page();"));
    // No src attribute may remain, as the page has to work without any file beside it.
    EXPECT_FALSE(contains(page, "src=\""));
    const auto files = comic_data_files(data.path().string());
    ASSERT_TRUE(files.ok());
    // Looks for each name as a key followed by the opening quote of a string, which is the
    // embedded content, unlike the folder form where the name alone was checked.
    for (const DataFile& f : files.value()) EXPECT_TRUE(contains(page, "\"" + f.name + "\": \"")) << f.name;
    EXPECT_FALSE(contains(page, "qavo3"));
    EXPECT_FALSE(fs::exists(out.file("data")));
}

TEST_F(Publish, TheComicsIdFollowsItsFilesAndNothingElse) {
    const auto first = comic_data_files(data.path().string());
    ASSERT_TRUE(first.ok());
    // The save is added after the first listing, so the two listings differ only if saves are
    // counted as comic files.
    data.write("qavo5", std::vector<std::uint8_t>(340, 1));
    const auto with_save = comic_data_files(data.path().string());
    ASSERT_TRUE(with_save.ok());
    EXPECT_EQ(comic_id(first.value()), comic_id(with_save.value()));
    std::vector<DataFile> changed = first.value();
    // Flips a single bit in the last byte of the last file, the part a careless hash would be
    // likeliest to miss.
    changed.back().bytes.back() ^= 1;
    EXPECT_NE(comic_id(changed), comic_id(first.value()));
    std::vector<DataFile> renamed = first.value();
    // Only the name changes and the bytes stay the same, so the id has to cover names as well.
    renamed.front().name += "x";
    EXPECT_NE(comic_id(renamed), comic_id(first.value()));
    EXPECT_EQ(comic_id(first.value()).size(), 16u);
}

TEST_F(Publish, WithoutTheEngineOrTheDataNothingIsWritten) {
    const std::string folder = out.file("site");
    // The path given as engine was never created. The output folder must not exist afterwards,
    // which means the engine is looked for before anything is written; the second run can then use
    // the same path.
    const ToolRun no_engine = tool({"publish", data.path().string(), folder, "--engine", out.file("none")});
    EXPECT_EQ(no_engine.status, exit_problems);
    EXPECT_TRUE(contains(no_engine.err, "--engine")) << no_engine.err;
    EXPECT_FALSE(fs::exists(folder));
    const ToolRun no_data =
        tool({"publish", out.file("missing"), folder, "--engine", engine.path().string()});
    EXPECT_EQ(no_data.status, exit_problems);
    EXPECT_FALSE(fs::exists(folder));
    // Here the output argument is missing, and in the next call --title has no value; both count
    // as wrong usage, not as problems with the files.
    EXPECT_EQ(tool({"publish", data.path().string()}).status, exit_usage);
    EXPECT_EQ(tool({"publish", data.path().string(), folder, "--title"}).status, exit_usage);
}

}  // namespace
}  // namespace morvantis::kit
