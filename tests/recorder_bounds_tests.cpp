// The headless recorders are bounded and tidy: a run writes at most --max-frames frames, named so that
// they sort, into a folder that then holds that run's frames alone; every output is tried before the
// run starts, and two outputs may not name one file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/fixture_data.h"
#include "support/headless_run.h"
#include "support/test_rig.h"

namespace morvantis {
namespace {

namespace fs = std::filesystem;

// "Space Down*4" takes the fixture comic through ten waits for a key: ten frames.
constexpr const char* ten_waits = "Space Down*4\n";

struct Folder {
    Folder() {
        std::string error;
        fs::create_directory(dir.path() / "d");
        EXPECT_TRUE(testing::write_fixture_data(dir.file("d"), error)) << error;
        std::ofstream(dir.file("k")) << ten_waits;
    }
    std::string file(const std::string& name) const { return dir.file(name); }
    testing::TempDir dir;
};

std::vector<std::string> names_in(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(directory)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> frame_names(int first, int last, int digits) {
    std::vector<std::string> names;
    for (int n = first; n <= last; ++n) {
        std::string number = std::to_string(n);
        names.push_back(std::string(std::size_t(digits) - number.size(), '0') + number + ".png");
    }
    return names;
}

struct Case {
    const char* name;
    std::function<std::vector<std::string>(const Folder&)> options;  // beside --data and --keys
    int status;
    std::string says;  // on standard error; empty: nothing
    std::function<void(const Folder&)> check;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class RecorderBounds : public ::testing::TestWithParam<Case> {};

TEST_P(RecorderBounds, GiveTheirErrorOrTheirWholeOutput) {
    const Case& c = GetParam();
    const Folder f;
    std::vector<std::string> arguments = {"--headless", "--data", f.file("d"), "--keys", f.file("k")};
    for (const std::string& option : c.options(f)) arguments.push_back(option);
    const testing::RunResult run = testing::run_program(arguments);
    EXPECT_EQ(run.exit_status, c.status) << run.err;
    if (c.says.empty())
        EXPECT_EQ(run.err, "");
    else
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    c.check(f);
}

const auto absent = [](const char* name) {
    return [name](const Folder& f) { EXPECT_FALSE(fs::exists(f.file(name))) << name; };
};

INSTANTIATE_TEST_SUITE_P(
    All, RecorderBounds,
    ::testing::Values(
        Case{"TheMostFramesAreWritten",
             [](const Folder& f) {
                 return std::vector<std::string>{"--frames", f.file("F"), "--max-frames", "10"};
             },
             0, "", [](const Folder& f) { EXPECT_EQ(names_in(f.file("F")), frame_names(1, 10, 4)); }},
        // One frame more ends the run; it writes nothing, and its frames go too.
        Case{"OneFramePastTheMostEndsTheRunWithNothingWritten",
             [](const Folder& f) {
                 return std::vector<std::string>{"--frames", f.file("F"),    "--max-frames",
                                                 "9",        "--state-json", f.file("s.json")};
             },
             1, "the run would pass its limit of 9 frames (--max-frames); nothing was written",
             [](const Folder& f) {
                 EXPECT_EQ(names_in(f.file("F")), std::vector<std::string>{});
                 EXPECT_FALSE(fs::exists(f.file("s.json")));
             }},
        // Names as wide as the most frames, so that they sort past 9999.
        Case{"NamesAreAsWideAsTheMostFrames",
             [](const Folder& f) {
                 return std::vector<std::string>{"--frames", f.file("F"), "--max-frames", "100000"};
             },
             0, "", [](const Folder& f) { EXPECT_EQ(names_in(f.file("F")), frame_names(1, 10, 6)); }},
        // A longer earlier run's frames, of any width, go; what is not named as a frame stays.
        Case{"TheFolderHoldsThisRunsFramesAlone",
             [](const Folder& f) {
                 fs::create_directories(f.file("F/0012.png"));
                 for (const char* name : {"0003.png", "0011.png", "0099.png", "123456.png", "notes.txt",
                                          "0001.png.keep", "12.png", "x0005.png"})
                     std::ofstream(f.file("F/") + name) << "earlier";
                 return std::vector<std::string>{"--frames", f.file("F")};
             },
             0, "",
             [](const Folder& f) {
                 std::vector<std::string> expected = frame_names(1, 10, 4);
                 expected.insert(expected.end(),
                                 {"0001.png.keep", "0012.png", "12.png", "notes.txt", "x0005.png"});
                 std::sort(expected.begin(), expected.end());
                 EXPECT_EQ(names_in(f.file("F")), expected);
                 EXPECT_TRUE(fs::is_directory(f.file("F/0012.png")));
                 std::ifstream frame(f.file("F/0003.png"));
                 EXPECT_EQ(frame.get(), 0x89);  // a PNG of this run, not the earlier file
             }},
        // Every output is tried before the run: the coverage too, and no frames are cleared for it.
        Case{"AnUnwritableCoverageIsFoundBeforeTheRun",
             [](const Folder& f) {
                 std::ofstream(f.file("0001.png"));
                 return std::vector<std::string>{"--frames",     f.dir.path().string(),
                                                 "--coverage",   "/nonexistent/c.json",
                                                 "--state-json", f.file("s.json")};
             },
             1, "cannot write /nonexistent/c.json",
             [](const Folder& f) {
                 EXPECT_TRUE(fs::exists(f.file("0001.png")));
                 EXPECT_FALSE(fs::exists(f.file("0002.png")));
                 EXPECT_FALSE(fs::exists(f.file("s.json")));
             }},
        Case{"OneFileForTwoOutputsIsRefused",
             [](const Folder& f) {
                 return std::vector<std::string>{"--state-json", f.file("out"), "--coverage", f.file("out")};
             },
             2, "--state-json and --coverage both name", absent("out")},
        Case{"OneFileForTwoOutputsIsRefusedHoweverItIsWritten",
             [](const Folder& f) {
                 return std::vector<std::string>{"--screen-raw", f.file("d/../out"), "--speaker-log",
                                                 f.file("out")};
             },
             2, "--screen-raw and --speaker-log both name", absent("out")},
        Case{"StandardOutputForTwoOutputsIsRefused",
             [](const Folder&) {
                 return std::vector<std::string>{"--state-json", "-", "--speaker-log", "-"};
             },
             2, "--state-json and --speaker-log both name \"-\"", [](const Folder&) {}},
        Case{"TheFramesFolderAsAFileOutputIsRefused",
             [](const Folder& f) {
                 return std::vector<std::string>{"--frames", f.file("F"), "--screen-png", f.file("F")};
             },
             2, "--screen-png and --frames both name", absent("F")}));

}  // namespace
}  // namespace morvantis
