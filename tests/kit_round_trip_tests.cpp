// Every data file the game plays, turned into its source by the kit and compiled again, is the same
// file: the demo comic's, the fixture set's, and a message file whose texts the game prints outside the
// text area. The sources come back named: a chapter's story, decompiled beside its messages, refers to
// every scene, message, flag, actor and hotspot by a name, the build's own where it recorded them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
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

std::string read_text(const fs::path& path) {
    const Bytes bytes = read_bytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// A decompiled source names what it defines: every scene, actor and hotspot line carries a name, every
// message of a message source but an empty one; and it refers to nothing of the kinds in `by_name` by
// number (a page move's page, a flag, an actor, and the kinds given: "message").
void expect_named(const std::string& source, const std::vector<std::string>& by_name) {
    std::istringstream lines(source);
    int line_number = 0;
    const std::regex definition(R"(^(scene \d+|actor \d+|hotspot \d+|\[\d+)([ \]])(.*)$)");
    const std::regex numbered_reference(R"((requires|sets|actors)( -)* \d|\b\d+:\d)");
    for (std::string line; std::getline(lines, line);) {
        ++line_number;
        SCOPED_TRACE("line " + std::to_string(line_number) + ": " + line);
        std::smatch m;
        if (std::regex_search(line, m, definition)) {
            const std::string rest = m[3];
            const bool empty_message = m[1].str()[0] == '[' && m[2] == "]" && std::getline(lines, line) &&
                                       (++line_number, line.empty());
            if (!empty_message) {
                EXPECT_TRUE(m[2] == " " && !rest.empty() &&
                            !std::isdigit(static_cast<unsigned char>(rest[0])) && rest.rfind("at ", 0) != 0 &&
                            rest.rfind("first-scene", 0) != 0)
                    << "a definition without a name";
            }
        }
        if (line.rfind("#", 0) == 0 || line.rfind("[", 0) == 0 || line.rfind("{", 0) == 0) continue;
        EXPECT_FALSE(std::regex_search(line, numbered_reference)) << "a flag, actor or page by number";
        for (const std::string& kind : by_name) {
            // A picture number from 50 on is an image set's, which has no name.
            const std::string number = kind == "picture" ? "([1-9]|[1-4][0-9])\\b" : "\\d";
            EXPECT_FALSE(std::regex_search(line, std::regex("\\b" + kind + " " + number)))
                << "a " << kind << " by number";
        }
    }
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
        if (name.rfind("str", 0) == 0 || name.rfind("texte", 0) == 0) expect_named(read_text(source), {});
    }
    EXPECT_EQ(files, 48) << "every file of a data directory but the saved games";
}

// Each chapter's pictures, messages and story decompiled into one folder, as a chapter's sources lie,
// and compiled there: the story names its messages and pictures as the messages.txt and pictures/ beside
// it do, and every file comes back the same; `stories` gets the story sources, by chapter.
void expect_every_chapter_round_trips_named(const fs::path& data, const testing::TempDir& scratch,
                                            std::map<int, std::string>& stories) {
    for (const int n : {1, 2, 3, 4, 6, 7, 8, 9}) {
        SCOPED_TRACE("chapter " + std::to_string(n));
        const fs::path folder = scratch.path() / ("chapter" + std::to_string(n));
        fs::create_directories(folder);
        const std::string c = std::to_string(n);
        const std::string bank = "image" + c + ".bin", pictures = (folder / "pictures").string();
        const auto extracted = run_tool_here({"bank", "extract", (data / bank).string(), pictures});
        ASSERT_EQ(extracted.status, 0) << extracted.err;
        const auto banked = run_tool_here({"bank", "build", (folder / bank).string(), pictures, "--palette",
                                           (data / "Palette.dat").string(), "--chapter", c});
        ASSERT_EQ(banked.status, 0) << banked.err;
        EXPECT_EQ(read_bytes(folder / bank), read_bytes(data / bank));
        for (const auto& [kind, data_file, source] :
             {std::tuple{"messages", "texte" + c + ".bin", "messages.txt"},
              {"story", "str" + c + ".dat", "story.txt"}}) {
            const auto apart =
                run_tool_here({kind, "decompile", (data / data_file).string(), (folder / source).string()});
            ASSERT_EQ(apart.status, 0) << apart.err;
            const auto again =
                run_tool_here({kind, "compile", (folder / source).string(), (folder / data_file).string()});
            ASSERT_EQ(again.status, 0) << again.err;
            EXPECT_EQ(read_bytes(folder / data_file), read_bytes(data / data_file)) << data_file;
        }
        stories[n] = read_text(folder / "story.txt");
        expect_named(stories[n], {"message", "picture"});
    }
}

TEST(RoundTrip, EveryFileOfTheFixtureSetComesBackTheSame) {
    testing::TempDir data, scratch;
    std::string error;
    ASSERT_TRUE(testing::write_fixture_data(data.path().string(), error)) << error;
    expect_every_file_round_trips(data.path(), scratch);
    testing::TempDir chapters;
    std::map<int, std::string> stories;
    expect_every_chapter_round_trips_named(data.path(), chapters, stories);
}

#if defined(MORVANTIS_TOOL_BINARY)
TEST(RoundTrip, EveryFileOfTheDemoComicComesBackTheSame) {
    testing::DemoData demo;
    ASSERT_EQ(demo.built.exit_status, 0) << demo.built.output;
    testing::TempDir scratch;
    expect_every_file_round_trips(demo.dir.path(), scratch);
    testing::TempDir chapters;
    std::map<int, std::string> stories;
    expect_every_chapter_round_trips_named(demo.dir.path(), chapters, stories);
    ASSERT_EQ(stories.size(), 8u);
    // The demo's own names, from the build's record, where its sources give them.
    EXPECT_NE(stories.at(1).find("actor 1 wren first-scene"), std::string::npos);
    EXPECT_NE(stories.at(1).find("  requires thief_seen\n"), std::string::npos);
}
#endif

TEST(RoundTrip, AStarterComicDecompilesWithTheNamesItWasWrittenWith) {
    testing::TempDir sources, data, chapters;
    ASSERT_EQ(run_tool_here({"new", sources.file("src")}).status, 0);
    const auto built = run_tool_here({"build", sources.file("src"), data.path().string()});
    ASSERT_EQ(built.status, 0) << built.err;
    std::map<int, std::string> stories;
    expect_every_chapter_round_trips_named(data.path(), chapters, stories);
    ASSERT_EQ(stories.size(), 8u);
    const std::string& story = stories.at(1);
    // Its story source's lines, as `new` writes them, come back word for word.
    const std::string written = read_text(fs::path(sources.file("src")) / "chapter1" / "story.txt");
    for (const std::string line : {"actor 1 keeper first-scene quay",
                                   "scene 1 lamp_room\n  show message lamp_room picture lamp at 16,16",
                                   "  choice message light_it requires gull_fed pass keeper:end",
                                   "  choice message go_down pass keeper:quay", "  sets gull_fed"}) {
        EXPECT_NE(written.find(line), std::string::npos) << line;
        EXPECT_NE(story.find(line), std::string::npos) << line << "\n" << story;
    }
}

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
    expect_named(read_text(dir.file("m.txt")), {});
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
