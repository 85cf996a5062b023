#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "common/build_problems.h"
#include "common/directory_watch.h"
#include "kit/build_record.h"
#include "kit/comic_build.h"
#include "kit/picture_files.h"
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

    // The story reads the messages it names, so it is compiled again (to the same bytes).
    const std::vector<std::uint8_t> story = data.read("str1.dat");
    source.append("chapter1/messages.txt", "\n[90]\nA new line.\n");
    const BuildSummary second = build_comic(source.tree.path(), data.path(), out);
    EXPECT_EQ(second.rebuilt, (std::vector<std::string>{"texte1.bin", "str1.dat"}));
    EXPECT_EQ(second.unchanged, 46u);
    EXPECT_EQ(data.read("str1.dat"), story);

    // A data file changed behind the build's back is made again.
    data.write("music3.bin", {1, 2, 3});
    EXPECT_EQ(build_comic(source.tree.path(), data.path(), out).rebuilt,
              std::vector<std::string>{"music3.bin"});

    // A record another build of the kit wrote (an upgrade, a fix in an encoder or a check) keeps nothing
    // of its steps or checks: all is made and checked again, to the same bytes, and none of what it made
    // is taken for a stranger's file.
    const std::vector<std::uint8_t> bank = data.read("image1.bin");
    std::string record(reinterpret_cast<const char*>(data.read(build_record_name).data()),
                       data.read(build_record_name).size());
    ASSERT_TRUE(record.starts_with("tool\t")) << record.substr(0, 80);
    record.replace(0, record.find('\n'), "tool\t0.0.1 another build");
    data.write(build_record_name, std::vector<std::uint8_t>(record.begin(), record.end()));
    const BuildSummary upgraded = build_comic(source.tree.path(), data.path(), out);
    EXPECT_TRUE(upgraded.ok()) << (upgraded.problems.empty() ? "" : upgraded.problems[0]);
    EXPECT_EQ(upgraded.rebuilt.size() + upgraded.unchanged, 48u);
    EXPECT_EQ(upgraded.unchanged, 0u);
    EXPECT_EQ(data.read("image1.bin"), bank);
    EXPECT_TRUE(build_comic(source.tree.path(), data.path(), out).rebuilt.empty());

    // A picture taken out of a bank changes the bank, though no remaining picture changed; the story,
    // which the bank's names are read by, is made again to the same bytes.
    fs::remove(source.file("chapter2/pictures/02-ada.png"));
    const BuildSummary third = build_comic(source.tree.path(), data.path(), out);
    EXPECT_EQ(third.rebuilt, (std::vector<std::string>{"image2.bin", "str2.dat"}));
}

// The record names only the build's own files: any other entry (a saved game, a note, a file of a
// chapter the game has not) is ignored, whatever is near it.
TEST(ComicBuild, TheRecordTakesOnlyTheBuildsOwnFileNames) {
    for (const char* name : {"Palette.dat", "garde0.bin", "final1.bin", "texte5.bin", "prese0.bin",
                             "image4.bin", "texte6.bin", "music9.bin", "str1.dat", "str9.dat"})
        EXPECT_TRUE(is_build_output_name(name)) << name;
    for (const char* name : {"",
                             "palette.dat",
                             "Palette.da",
                             "garde1.bin",
                             "final0.bin",
                             "texte5.dat",
                             "prese5.bin",
                             "image5.bin",
                             "music5.bin",
                             "str0.dat",
                             "str5.dat",
                             "str10.dat",
                             "texte10.bin",
                             "textea.bin",
                             "image4.bin.tmp",
                             ".image4.bin",
                             "image4.BIN",
                             "str1.bin",
                             "qavo1.sav",
                             "prese4xbin",
                             "strx.dat",
                             "images4.bin"})
        EXPECT_FALSE(is_build_output_name(name)) << name;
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
    EXPECT_EQ(broken.rebuilt, (std::vector<std::string>{"texte6.bin", "str6.dat"}));
    ASSERT_EQ(broken.problems.size(), 1u);
    // file:line:column of the first problem of that file.
    const std::string& problem = broken.problems[0];
    const std::string where = source.file("chapter4/story.txt") + ":";
    ASSERT_EQ(problem.rfind(where, 0), 0u) << problem;
    EXPECT_TRUE(std::regex_search(problem.substr(where.size()), std::regex("^[0-9]+:[0-9]+: "))) << problem;
    EXPECT_EQ(data.read("str4.dat"), story_before);
    // No partial file left behind; the problems are left for a window that plays the directory.
    std::vector<std::string> with_problems = files_before;
    with_problems.push_back(build_problems_name);
    std::sort(with_problems.begin(), with_problems.end());
    EXPECT_EQ(names_in(data.path()), with_problems);
    EXPECT_EQ(first_build_problem(data.path().string()), problem);

    // Still broken: it is tried again each time rather than taken as built.
    EXPECT_EQ(build_comic(source.tree.path(), data.path(), out).problems.size(), 1u);
}

std::size_t blank_size() {
    return blank_bank_picture().size();
}

// A bank's pictures keep the numbers their file names give; what the folder holds that is no picture it
// can read stops the bank, whose last good file stays.
TEST(ComicBuild, PicturesAreNumberedByTheirFileNamesAndAnUnreadableOneStopsTheBank) {
    SourceCopy source;
    testing::TempDir data;
    std::ostringstream out;
    ASSERT_TRUE(build_comic(source.tree.path(), data.path(), out).ok());
    const std::vector<std::uint8_t> bank = data.read("image1.bin");
    const std::string pictures = source.file("chapter1/pictures");
    const auto entry = [&bank](int n) {  // where picture n starts in the bank, after the header
        return (bank[std::size_t(5 + 2 * (n - 1))] << 8) | bank[std::size_t(6 + 2 * (n - 1))];
    };

    // Renamed with a name after the number: the same bank.
    fs::rename(pictures + "/02-pip.png", pictures + "/02-owl.png");
    EXPECT_TRUE(build_comic(source.tree.path(), data.path(), out).ok());
    EXPECT_EQ(data.read("image1.bin"), bank);

    // Taken out: picture 3 keeps its place and bytes, picture 2 is a blank stand-in.
    fs::rename(pictures + "/02-owl.png", source.file("owl.png"));
    EXPECT_TRUE(build_comic(source.tree.path(), data.path(), out).problems.empty());
    const std::vector<std::uint8_t> gap = data.read("image1.bin");
    ASSERT_EQ(gap.size(), bank.size() - (entry(3) - entry(2)) + blank_size());
    EXPECT_TRUE(std::equal(bank.end() - (bank.size() - 5 - 256 - entry(3)), bank.end(),
                           gap.end() - (bank.size() - 5 - 256 - entry(3))))
        << "picture 3 is the last: its bytes end both banks";

    // A number declared in numbers.txt in place of the file name's, for a name without one or with
    // another: the same bank.
    const auto declare = [&](const std::string& lines) { std::ofstream(pictures + "/numbers.txt") << lines; };
    fs::rename(pictures + "/03-opening.png", pictures + "/opening.png");
    fs::rename(pictures + "/01-wren.png", pictures + "/07-wren.png");
    declare("# renamed\nopening.png 3\n07-wren.png 1\n");
    EXPECT_TRUE(build_comic(source.tree.path(), data.path(), out).ok());
    EXPECT_EQ(data.read("image1.bin"), gap);
    fs::rename(pictures + "/opening.png", pictures + "/03-opening.png");
    fs::rename(pictures + "/07-wren.png", pictures + "/01-wren.png");
    fs::remove(pictures + "/numbers.txt");

    const auto owl = [&](const std::string& name) {
        fs::copy(source.file("owl.png"), pictures + "/" + name);
    };
    const struct {
        std::string mistake;
        std::function<void()> make;
        std::string problem;  // after the folder's path
    } cases[] = {
        {"a declared number a file name gives",
         [&] {
             owl("owl.png");
             declare("owl.png 3\n");
         },
         "/numbers.txt:1:9: picture 3 is " + pictures +
             "/03-opening.png already, by the number in its file name; give this one another number"},
        {"a number declared twice",
         [&] {
             owl("owl.png");
             owl("07-kite.png");
             declare("owl.png 5\n\n07-kite.png   5\n");
         },
         "/numbers.txt:3:15: picture 5 is given to owl.png on line 1 already"},
        {"a file declared twice",
         [&] {
             owl("owl.png");
             declare("owl.png 5\nowl.png 6\n");
         },
         "/numbers.txt:2:1: owl.png is given a number on line 1 already"},
        {"a declared file that is not there",
         [&] {
             owl("owl.png");
             declare("owl.png 5\nowls.png 6\n");
         },
         "/numbers.txt:2:1: no picture file owls.png in " + pictures + "; did you mean owl.png?"},
        {"a declared number outside the bank", [&] { declare("03-opening.png 129\n"); },
         "/numbers.txt:1:16: picture numbers are 1 to 128, not 129"},
        {"a line without a number", [&] { declare("  03-opening.png # picture 3\n"); },
         "/numbers.txt:1:17: a line here is a picture's file name and its number, as \"gull.png 3\""},
        {"a FIFO in place of a picture", [&] { ASSERT_EQ(mkfifo((pictures + "/02.png").c_str(), 0644), 0); },
         "/02.png: a FIFO, not a picture file"},
        {"a broken symbolic link", [&] { fs::create_symlink(source.file("gone.png"), pictures + "/02.png"); },
         "/02.png: a symbolic link to nothing"},
        {"a folder", [&] { fs::create_directory(pictures + "/02.png"); },
         "/02.png: a folder, not a picture file"},
        {"no number", [&] { fs::copy(source.file("owl.png"), pictures + "/owl.png"); },
         "/owl.png: a picture's file name gives its number, as 07-owl.png is picture 7, or a line of "
         "numbers.txt beside it, as \"owl.png 7\""},
        {"a number twice", [&] { fs::copy(source.file("owl.png"), pictures + "/3-owl.png"); },
         "/3-owl.png: picture 3 is " + pictures + "/03-opening.png already"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mistake);
        c.make();
        const BuildSummary summary = build_comic(source.tree.path(), data.path(), out);
        // The story names its pictures, so it says why it cannot look them up, after the bank's problem.
        ASSERT_EQ(summary.problems.size(), 2u);
        EXPECT_EQ(summary.problems[0], pictures + c.problem);
        EXPECT_EQ(summary.problems[1], source.file("chapter1/story.txt") +
                                           ":15:11: the picture named \"choice\" cannot be looked up: " +
                                           pictures + " has a problem");
        EXPECT_EQ(data.read("image1.bin"), gap) << "the last good bank stays";
        for (const auto& e : fs::directory_iterator(pictures))
            if (e.path().filename() != "01-wren.png" && e.path().filename() != "03-opening.png")
                fs::remove_all(e.path());
    }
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
