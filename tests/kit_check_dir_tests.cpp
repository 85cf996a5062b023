/*
 * Runs the data directory checker over a complete set of fixture files, once intact and once with
 * faults planted in it. The fixture writes good files into a temporary directory, and a test then
 * renames, removes or overwrites some of them. The helper check() turns the resulting findings
 * into lines without their directory, which the tests compare with the expected wording.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "kit/data_dir_check.h"
#include "kit/message_source.h"
#include "kit/picture_files.h"
#include "kit/story_source.h"
#include "support/fixture_data.h"
#include "support/test_rig.h"

namespace morvantis::kit {
namespace {

std::vector<std::string> check(const testing::TempDir& dir) {
    std::vector<std::string> out;
    for (const DirFinding& f : check_data_directory(dir.path().string())) {
        std::string line = f.describe();
        // The cut comes after the last slash, so a finding whose own text held a slash would lose
        // its beginning. With no slash, npos + 1 wraps to 0 and the line stays whole.
        out.push_back(line.substr(line.rfind('/') + 1));  // without the directory
    }
    return out;
}

struct FixtureDir {
    // The fatal ASSERT macros cannot be used in a constructor, so a failed write is kept in ok,
    // which a test must assert before it relies on the files.
    FixtureDir() {
        std::string error;
        ok = testing::write_fixture_data(dir.path().string(), error);
        EXPECT_TRUE(ok) << error;
    }
    testing::TempDir dir;
    bool ok = false;
};

TEST(CheckDirectory, AWholeDataSetPassesWhateverTheCaseOfItsNames) {
    FixtureDir fixture;
    ASSERT_TRUE(fixture.ok);
    std::filesystem::rename(fixture.dir.file("garde0.bin"), fixture.dir.file("GARDE0.BIN"));
    EXPECT_EQ(check(fixture.dir), std::vector<std::string>{});
}

TEST(CheckDirectory, FindsEveryPlantedFaultWithItsFileAndRecord) {
    FixtureDir fixture;
    ASSERT_TRUE(fixture.ok);
    const testing::TempDir& dir = fixture.dir;
    std::filesystem::remove(dir.file("music3.bin"));
    dir.write("Palette.dat", Bytes(60, 1));
    dir.write("str2.dat", Bytes(8000, 0));
    dir.write("texte4.bin", message_file({{'a'}, {'b'}, {'c'}}));
    dir.write("texte5.bin", message_file({{'0'}, {'1'}, {'2'}, {'3'}, {'4'}, {'5'}, {'6'}}));
    dir.write("music8.bin", score_file({0xC1, 0xC2}));
    // Columns are cells of 8 pixels and rows are single pixel lines: picture(40, 96) is reported
    // as 320 x 96.
    const auto picture = [](int columns, int rows) {
        return encode_source_picture(make_source_picture(columns, rows, 3), "p").value();
    };
    // The frame is 8 lines short of 144, and the panel, drawn at row 144, would reach 144 + 64 =
    // 208 on a screen of 200 lines.
    dir.write("prese6.bin", table_bank_file({picture(40, 136), picture(40, 64)}));
    dir.write("final1.bin", single_picture_file(picture(40, 96)));
    dir.write("garde0.bin", single_picture_file(picture(40, 96)));
    std::vector<Bytes> six_pictures;
    for (int n = 1; n <= 6; ++n) six_pictures.push_back(picture(5, 48));
    dir.write("image0.bin", table_bank_file(six_pictures));
    Bytes garbled = dir.read("image1.bin");
    // The cut falls inside picture 1, which starts at byte 261, and before byte 346, where picture
    // 2 would start, so one cut gives two different findings.
    garbled.resize(300);
    dir.write("image1.bin", garbled);
    ChapterStory story = read_story_file(dir.read("str7.dat"), "str7.dat").value();
    story.scenes[0].positions[0].x.set(300);
    story.scenes[1].alternatives[0].message = 90;
    // Indexes count from 0 and findings from 1, so hotspots[6] is reported as hotspot 7.
    story.hotspots[6].actor_numbers[2] = 30;
    dir.write("str7.dat", story_bytes(story));

    const std::vector<std::string> found = check(dir);
    const std::vector<std::string> expected = {
        "Palette.dat: byte 60: Palette.dat holds 64 bytes, this file 60 (the game keeps built-in colours for "
        "the rest)",
        "final1.bin: the ending picture: 320 x 96 drawn at cell column 1, row 8 crosses the screen's edge "
        "and is cut off",
        "garde0.bin: the title picture: is 320 x 96; the title fills 320 x 200",
        "texte5.bin: message 8: chapter 7's title does not exist: the file holds 7 messages",
        "image0.bin: picture 20, used by scene 1 show of the built-in tables: does not exist: the bank holds "
        "6 pictures",
        "str2.dat: byte 8000: a story file holds 8164 bytes, this one 8000",
        "music3.bin: missing: the game opens this file and waits at the disk-error prompt until it is there",
        "image1.bin: byte 261: picture 1 does not decode",
        "image1.bin: byte 346: picture 2 would start beyond the bytes the game loads",
        "texte4.bin: message 5, used by scene 0 show of str4.dat: does not exist: the file holds 3 messages",
        "prese6.bin: picture 1, the frame: is 320 x 136; the frame fills 320 x 144",
        "prese6.bin: picture 2, the panel: 320 x 64 drawn at cell column 0, row 144 crosses the screen's "
        "edge",
        "str7.dat: hotspot 7: actor 30 is not 1-20",
        "texte7.bin: message 90, used by scene 1 show of str7.dat: does not exist: the file holds 52 "
        "messages",
        "image7.bin: picture 7, used by scene 0 show of str7.dat: 40 x 40 drawn at cell column 38, row 16 "
        "crosses",
        "music8.bin: byte 6: the score does not end with the end byte 0xFF",
    };
    // Expected lines are matched as beginnings and in any order; findings beyond these do not fail
    // the test.
    for (const std::string& e : expected) {
        const bool seen =
            std::any_of(found.begin(), found.end(), [&](const std::string& f) { return f.rfind(e, 0) == 0; });
        EXPECT_TRUE(seen) << e;
    }
    if (::testing::Test::HasFailure())
        for (const std::string& f : found) ADD_FAILURE() << "found: " << f;
}

}  // namespace
}  // namespace morvantis::kit
