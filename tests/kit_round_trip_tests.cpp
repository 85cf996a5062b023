// Every data file the game plays, turned into its source by the kit and compiled again, is the same
// file: the demo comic's, the fixture set's, and a message file whose texts the game prints outside the
// text area.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "kit/message_source.h"
#include "support/demo_data.h"
#include "support/fixture_data.h"
#include "support/test_rig.h"
#include "support/tool_run.h"

namespace morvantis::kit {
namespace {

namespace fs = std::filesystem;
using testing::run_tool_here;

// The commands that take a data file apart and put it together again, and their options.
struct Trip {
    std::vector<std::string> apart, together;   // before the two paths
    std::vector<std::string> options;           // after them, for both
    bool bank = false;                          // together takes OUT then the PNGs
    std::vector<std::string> together_options;  // for together alone
};

// The dithering table of a file: the title and the ending use the second table, a chapter's files
// the table of their chapter.
std::string chapter_of(const std::string& name) {
    if (name == "garde0.bin" || name == "final1.bin") return "1";
    for (const char c : name)
        if (c >= '0' && c <= '9') return std::string(1, c);
    return "0";
}

std::optional<Trip> trip_for(const std::string& name, const std::string& palette) {
    const std::vector<std::string> colours = {"--palette", palette, "--chapter", chapter_of(name)};
    if (name.rfind("texte", 0) == 0)
        return Trip{{"messages", "decompile"}, {"messages", "compile"}, {}, false, {}};
    if (name.rfind("music", 0) == 0) return Trip{{"music", "decompile"}, {"music", "compile"}, {}, false, {}};
    if (name.rfind("str", 0) == 0) return Trip{{"story", "decompile"}, {"story", "compile"}, {}, false, {}};
    if (name == "Palette.dat") return Trip{{"palette", "decompile"}, {"palette", "compile"}, {}, false, {}};
    if (name == "garde0.bin" || name == "final1.bin")
        return Trip{{"picture", "decode"}, {"picture", "encode"}, colours, false, {}};
    if (name.rfind("image", 0) == 0 || name.rfind("prese", 0) == 0)
        // Extracted in the comic's own colours, its Palette.dat and the bank's chapter, unasked.
        return Trip{{"bank", "extract"}, {"bank", "build"}, {}, true, colours};
    return std::nullopt;
}

Bytes read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> with(std::vector<std::string> words, const std::vector<std::string>& more) {
    words.insert(words.end(), more.begin(), more.end());
    return words;
}

// Decompiles and compiles every data file of `data` in `scratch`; the files that come back otherwise.
void expect_every_file_round_trips(const fs::path& data, const testing::TempDir& scratch) {
    const std::string palette = (data / "Palette.dat").string();
    int files = 0;
    for (const auto& entry : fs::directory_iterator(data)) {
        const std::string name = entry.path().filename().string();
        const auto trip = trip_for(name, palette);
        if (!trip) continue;
        SCOPED_TRACE(name);
        ++files;
        const std::string source = scratch.file(name + ".source");
        const std::string again = scratch.file(name);
        const auto apart =
            run_tool_here(with(with(trip->apart, {entry.path().string(), source}), trip->options));
        ASSERT_EQ(apart.status, 0) << apart.err;
        std::vector<std::string> together = trip->together;
        if (trip->bank) {
            together.push_back(again);
            std::vector<std::string> pngs;
            for (const auto& png : fs::directory_iterator(source)) pngs.push_back(png.path().string());
            std::sort(pngs.begin(), pngs.end());
            together.insert(together.end(), pngs.begin(), pngs.end());
        } else {
            together.insert(together.end(), {source, again});
        }
        const auto built = run_tool_here(with(with(together, trip->options), trip->together_options));
        ASSERT_EQ(built.status, 0) << built.err;
        EXPECT_EQ(scratch.read(name), read_bytes(entry.path()));
    }
    EXPECT_EQ(files, 48) << "every file of a data directory but the saved games";
}

TEST(RoundTrip, EveryFileOfTheFixtureSetComesBackTheSame) {
    testing::TempDir data, scratch;
    std::string error;
    ASSERT_TRUE(testing::write_fixture_data(data.path().string(), error)) << error;
    expect_every_file_round_trips(data.path(), scratch);
}

#if defined(MORVANTIS_TOOL_BINARY)
TEST(RoundTrip, EveryFileOfTheDemoComicComesBackTheSame) {
    testing::DemoData demo;
    ASSERT_EQ(demo.built.exit_status, 0) << demo.built.output;
    testing::TempDir scratch;
    expect_every_file_round_trips(demo.dir.path(), scratch);
}
#endif

TEST(RoundTrip, TextsThatTheGamePrintsOutsideTheTextAreaAreWrittenAndTold) {
    // A heading at the top of the screen, a line past the area's last column, a prompt on row 24.
    const std::vector<Bytes> messages = {
        {31, 64 + 2, 65 + 5, 'F', 'a', 'r', ' ', 'u', 'p'},
        {31, 64 + 18, 65 + 30, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j'},
        {31, 64 + 24, 65 + 0, 'P', 'r', 'e', 's', 's'},
    };
    testing::TempDir dir;
    dir.write("texte1.bin", message_file(messages));
    const auto apart = run_tool_here({"messages", "decompile", dir.file("texte1.bin"), dir.file("m.txt")});
    ASSERT_EQ(apart.status, 0) << apart.err;
    const auto again = run_tool_here({"messages", "compile", dir.file("m.txt"), dir.file("again.bin")});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(dir.read("again.bin"), dir.read("texte1.bin"));
    const std::string m = dir.file("m.txt");
    EXPECT_EQ(
        again.err,
        "note: " + m + ":4:9: message 1 runs out of the text area (rows 18-23, columns 10-38) at row 2, " +
            "column 5\nnote: " + m + ":7:20: message 2 runs out of the text area (rows 18-23, columns " +
            "10-38) at row 18, column 39\nnote: " + m + ":10:10: message 3 runs out of the text area " +
            "(rows 18-23, columns 10-38) at row 24, column 0\n");
}

}  // namespace
}  // namespace morvantis::kit
