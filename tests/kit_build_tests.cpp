#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "common/directory_watch.h"
#include "kit/comic_build.h"
#include "support/source_copy.h"
#include "support/test_rig.h"

namespace morvantis::kit {
namespace {

namespace fs = std::filesystem;

using testing::SourceCopy;

std::vector<std::string> names_in(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(directory)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ComicBuild, RebuildsOnlyWhatChangedByContent) {
    SourceCopy source;
    testing::TempDir data;
    std::ostringstream out;
    const BuildSummary first = build_comic(source.tree.path(), data.path(), out);
    ASSERT_TRUE(first.ok()) << (first.problems.empty() ? first.findings[0].describe() : first.problems[0]);
    EXPECT_EQ(first.rebuilt.size(), 48u);

    // Touched but not changed: nothing to do.
    fs::last_write_time(source.file("chapter1/messages.txt"), fs::file_time_type::clock::now());
    EXPECT_TRUE(build_comic(source.tree.path(), data.path(), out).rebuilt.empty());

    source.append("chapter1/messages.txt", "\n[90]\nA new line.\n");
    const BuildSummary second = build_comic(source.tree.path(), data.path(), out);
    EXPECT_EQ(second.rebuilt, std::vector<std::string>{"texte1.bin"});
    EXPECT_EQ(second.unchanged, 47u);

    // A data file changed behind the build's back is made again.
    data.write("music3.bin", {1, 2, 3});
    EXPECT_EQ(build_comic(source.tree.path(), data.path(), out).rebuilt,
              std::vector<std::string>{"music3.bin"});

    // A picture taken out of a bank changes the bank, though no remaining picture changed.
    fs::remove(source.file("chapter2/pictures/08.png"));
    const BuildSummary third = build_comic(source.tree.path(), data.path(), out);
    EXPECT_EQ(third.rebuilt, std::vector<std::string>{"image2.bin"});
}

TEST(ComicBuild, BrokenSourceKeepsItsOldFileAndTheRestStillBuild) {
    SourceCopy source;
    testing::TempDir data;
    std::ostringstream out;
    ASSERT_TRUE(build_comic(source.tree.path(), data.path(), out).ok());
    const std::vector<std::uint8_t> story_before = data.read("str4.dat");
    const std::vector<std::string> files_before = names_in(data.path());

    source.append("chapter4/story.txt", "\nscene nonsense here\n");
    source.append("chapter6/messages.txt", "\n[91]\nStill built.\n");
    const BuildSummary broken = build_comic(source.tree.path(), data.path(), out);
    EXPECT_EQ(broken.rebuilt, std::vector<std::string>{"texte6.bin"});
    ASSERT_EQ(broken.problems.size(), 1u);
    // file:line:column of the first problem of that file.
    const std::string& problem = broken.problems[0];
    const std::string where = source.file("chapter4/story.txt") + ":";
    ASSERT_EQ(problem.rfind(where, 0), 0u) << problem;
    EXPECT_TRUE(std::regex_search(problem.substr(where.size()), std::regex("^[0-9]+:[0-9]+: "))) << problem;
    EXPECT_EQ(data.read("str4.dat"), story_before);
    EXPECT_EQ(names_in(data.path()), files_before);  // no partial file left behind

    // Still broken: it is tried again each time rather than taken as built.
    EXPECT_EQ(build_comic(source.tree.path(), data.path(), out).problems.size(), 1u);
}

using Names = std::set<std::string>;

TEST(DirectoryWatch, WakesOnASaveAndOnAFolderMadeSinceAndStops) {
    testing::TempDir tree;
    DirectoryWatch watch(tree.path().string(), /*recursive=*/true);
    std::string error;
    ASSERT_TRUE(watch.ready(error)) << error;
    std::ofstream(tree.file("messages.txt")) << "[1]\nHello\n";
    EXPECT_EQ(watch.wait_for_change(error), Names{"messages.txt"}) << error;
    fs::create_directory(tree.file("chapter1"));
    EXPECT_EQ(watch.wait_for_change(error), Names{"chapter1"}) << error;
    // Written then renamed over, as the kit writes: both names, as one change.
    std::ofstream(tree.file("chapter1/story.tmp")) << "x";
    fs::rename(tree.file("chapter1/story.tmp"), tree.file("chapter1/story.txt"));
    EXPECT_EQ(watch.wait_for_change(error), (Names{"story.tmp", "story.txt"})) << error;

    std::thread stopper([&watch] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        watch.stop();
    });
    EXPECT_EQ(watch.wait_for_change(error), std::nullopt);
    stopper.join();
}

}  // namespace
}  // namespace morvantis::kit
