/*
 * Runs the command line tool with chosen arguments and compares its exit status, its messages and
 * the files it leaves with what is expected. The arguments go through tool(), which hands back the
 * status and the two output texts, and contains() looks for a phrase in them. Tests that need
 * files build small inputs in a temporary directory of their own, often with one thing bent, so
 * that one message or one missing output can be pinned. The statuses follow one scheme: 0 for
 * success, 1 for a problem in the data or a file, 2 for a wrong command line. Later steps of a
 * test often reuse files written by earlier ones, so their order matters.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "game/story/chapter0_tables.h"
#include "host/png_file.h"
#include "kit/hotspot_map.h"
#include "kit/message_source.h"
#include "kit/picture_files.h"
#include "kit/story_source.h"
#include "kit/tool_command_line.h"
#include "support/fixture_data.h"
#include "support/test_rig.h"
#include "support/tool_run.h"

namespace morvantis::kit {
namespace {

using testing::ToolRun;

ToolRun tool(const std::vector<std::string>& arguments) {
    return testing::run_tool_here(arguments);
}

// A partial match lets a test pin the telling phrase and leave the rest of the output free to
// change. An empty part matches any text, so a case with no phrase would check nothing but its
// status.
bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The table also fixes which complaint wins. With one operand and "--chapter 12", the missing
// operand is reported before the bad value. In "--chapter --help" the option takes "--help" as its
// value, so no help is shown and the missing operands are reported. "--palette X" and
// "--palette=X" count as the same option given twice.
TEST(Tool, HelpAtEveryLevelAndUsageErrorsExitTwo) {
    testing::TempDir dir;
    // Neither file is ever written. The usage cases must fail before in.bin is opened, and the
    // last case, whose command line is right, gets as far as reading it and exits 1 instead of 2.
    const std::string in = dir.file("in.bin");
    const std::string out = dir.file("out.bin");
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string shown;  // in the standard output for 0, the standard error otherwise
    } cases[] = {
        {{"--help"}, 0, "  story graph SOURCE|FILE.dat OUT.dot"},
        {{"--version"}, 0, "morvantis-tool 0.1.0\n"},
        {{"music", "--help"}, 0, "morvantis-tool music render FILE.bin OUT.wav --seconds S"},
        {{"picture", "encode", "--help"}, 0, "usage: morvantis-tool picture encode IMAGE.png OUT.bin"},
        {{"check", "--help"}, 0, "usage: morvantis-tool check DIR"},
        {{"slot", "show", "-h"}, 0, "usage: morvantis-tool slot show FILE"},
        {{}, 2, "morvantis-tool: makes every data file"},
        {{"paint"}, 2, "unknown command \"paint\""},
        {{"bank"}, 2, "morvantis-tool bank build OUT.bin IMAGE.png..."},
        {{"bank", "merge"}, 2, "\"bank\" has no command \"merge\""},
        {{"story", "check"}, 2, "story check takes SOURCE|FILE.dat"},
        {{"story", "compile", in, out, "extra"}, 2, "story compile takes SOURCE OUT.dat"},
        {{"picture", "encode", in, out, "--chapter", "12"},
         2,
         "--chapter takes a chapter number 0-9, not \"12\""},
        {{"picture", "encode", in, out, "--chapter"}, 2, "--chapter needs a value"},
        {{"picture", "encode", in, out, "--chapter", "05"}, 2, "not \"05\""},
        {{"picture", "encode", in, "--chapter", "12"}, 2, "picture encode takes IMAGE.png OUT.bin"},
        {{"picture", "encode", "--chapter", "--help"}, 2, "picture encode takes IMAGE.png OUT.bin"},
        {{"picture", "encode", in, out, "--palette", in, "--palette=" + in}, 2, "--palette is given twice"},
        {{"messages", "compile", in, out, "--screen"}, 2, "messages compile has no option --screen"},
        {{"music", "render", in, out}, 2, "--seconds is required"},
        {{"music", "render", in, out, "--seconds", "0"}, 2, "--seconds takes a number of seconds above 0"},
        {{"messages", "compile", in, out}, 1, "in.bin: cannot read: No such file or directory"},
    };
    for (const auto& c : cases) {
        const ToolRun run = tool(c.arguments);
        // The expected phrase is printed on failure because it is what tells one row of the table
        // from another.
        EXPECT_EQ(run.status, c.status) << c.shown << "\n" << run.err;
        EXPECT_TRUE(contains(c.status == 0 ? run.out : run.err, c.shown)) << c.shown << "\n"
                                                                          << run.out << run.err;
    }
}

// Each bad source is compiled twice, once onto an existing file and once onto a new name, to show
// that a failure neither changes the old output nor creates a new one.
TEST(Tool, MalformedInputNamesItsPlaceAndLeavesNoOutputBehind) {
    testing::TempDir dir;
    // Three known bytes stand for an earlier good output, and they are compared again after every
    // failed compile.
    dir.write("keep.bin", Bytes{1, 2, 3});
    const struct {
        std::string command, name, content, problem;
    } cases[] = {
        {"messages", "m.txt", "[1]\nna\xC3\xAFve \xC3\xA9t\xC3\xA9\n",
         "m.txt:2:7: the font has no glyph for 'é'"},
        {"music", "s.txt", "tempo 8\nc d\nq loop\n", "s.txt:3:1: \"q\" is no event"},
        {"story", "st.txt", "scene 3\n  show message x\n",
         "st.txt:2:16: no message is named \"x\": no messages.txt beside the story names its messages"},
        {"palette", "p.txt", "first-table\n 0: 1\n", "p.txt:2:6: expected a screen colour"},
    };
    for (const auto& c : cases) {
        dir.write(c.name, Bytes(c.content.begin(), c.content.end()));
        const ToolRun run = tool({c.command, "compile", dir.file(c.name), dir.file("keep.bin")});
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(contains(run.err, c.problem)) << c.problem << "\n" << run.err;
        EXPECT_EQ(dir.read("keep.bin"), (Bytes{1, 2, 3}));
        EXPECT_EQ(tool({c.command, "compile", dir.file(c.name), dir.file("new.bin")}).status, 1);
        EXPECT_FALSE(std::filesystem::exists(dir.file("new.bin")));
    }
    // A PNG of the wrong size, a corrupt picture file.
    std::string error;
    // 160 pixels are 20 x 8. The height is a multiple of 8 and the width is not, so the width
    // alone causes the refusal.
    ASSERT_TRUE(
        host::write_indexed_png(dir.file("odd.png"), 20, 8, std::vector<std::uint8_t>(160, 0), {0}, error));
    ToolRun run = tool({"bank", "build", dir.file("keep.bin"), dir.file("odd.png")});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(
        contains(run.err, "odd.png: the picture is 20 x 8 pixels; width and height must be multiples of 8"))
        << run.err;
    dir.write("bad.bin", Bytes{'M', 'V', 'T', 'P', 0, 0, 3, 0, 9, 9});
    run = tool({"picture", "decode", dir.file("bad.bin"), dir.file("bad.png")});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.err, "bad.bin: byte 5: the picture does not decode")) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("bad.png")));

    // Looks through the directory after all the failed runs above, so a temporary file left by any
    // one of them, under a name with "partial" in it, fails the test.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_FALSE(contains(entry.path().filename().string(), "partial")) << entry.path();
}

TEST(Tool, ChecksExitOneOnProblemsAndZeroWithoutAndTheProgramSaysTheSame) {
    testing::TempDir dir;
    std::string error;
    ASSERT_TRUE(testing::write_fixture_data(dir.path().string(), error)) << error;
    ToolRun run = tool({"check", dir.path().string()});
    EXPECT_EQ(run.status, 0) << run.out;
    // This file holds a single message, so message 2, which the prompt after a save or load needs,
    // is missing and the data set that passed just before now has a problem.
    dir.write("texte3.bin", message_file({{'x'}}));
    run = tool({"check", dir.path().string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(
        contains(run.out, "texte3.bin: message 2, used by the prompt after a save or load: does not exist"))
        << run.out;

    const std::string story =
        "actor 1 first-scene 0\nhotspot 5 at 8,144 to 65,193\nhotspot 7 at 152,60 to 215,115 actors 1\n"
        "scene 0\n  show message 1\n  choice pass 1:end\n";
    dir.write("ok.txt", Bytes(story.begin(), story.end()));
    EXPECT_EQ(tool({"story", "check", dir.file("ok.txt")}).status, 0);
    // The last 18 characters are "choice pass 1:end" and its newline, so the cut leaves only that
    // line's two spaces of indent. Scene 0 then has no choice that leads to the end marker. A
    // change to the last line of the story needs a new count here.
    dir.write("dead.txt", Bytes(story.begin(), story.begin() + long(story.size()) - 18));
    run = tool({"story", "check", dir.file("dead.txt")});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.out, "dead.txt:1: actor 1: the thread can never reach the end marker"))
        << run.out;
    EXPECT_TRUE(contains(run.out, "dead.txt: chapter: no thread can ever reach the end marker")) << run.out;

#ifdef MORVANTIS_TOOL_BINARY
    const std::string binary = MORVANTIS_TOOL_BINARY;
    // std::system returns a wait status, not an exit code, so the macros take it apart; -1 stands
    // for anything but a normal exit and equals none of the expected values. The arguments reach
    // the shell unquoted, so the paths must hold no spaces or shell characters.
    const auto status = [&](const std::string& arguments) {
        const int raw = std::system((binary + " " + arguments + " >/dev/null 2>&1").c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    };
    // Expects 1 because the directory still holds the one-message texte3.bin written above.
    EXPECT_EQ(status("check " + dir.path().string()), 1);
    EXPECT_EQ(status("story check " + dir.file("ok.txt")), 0);
    EXPECT_EQ(status("story"), 2);
#endif
}

}  // namespace
}  // namespace morvantis::kit

namespace morvantis::kit {
namespace {

// Two small pictures built into a bank by the kit, with the offset table then bent as the game never
// minds: the frame's entry of a chapter-opening bank, an image bank's entry that no story uses.
TEST(Tool, BankExtractReadsWhatTheGameReadsAndNamesWhatItCannot) {
    testing::TempDir dir;
    std::vector<Bytes> pictures;
    // The two pictures differ only in their colour, and they become pictures 1 and 2 of the bank.
    for (std::uint8_t colour : {std::uint8_t(3), std::uint8_t(9)})
        pictures.push_back(encode_source_picture(make_source_picture(2, 8, colour), "p").value());
    auto built = build_bank_file(pictures, "bank");
    ASSERT_TRUE(built.ok()) << built.problem().describe();

    Bytes opening = built.value();
    // Offset entries are two bytes each, high byte first, and start at byte 5, so this makes entry
    // 0 at least 0x7F00, or 32,512. Picture 1 must still come out.
    opening[5] = 0x7F;  // entry 0: far beyond the loaded bytes; the frame is still at the start
    dir.write("prese1.bin", opening);
    ToolRun run = tool({"bank", "extract", dir.file("prese1.bin"), dir.file("opening")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(dir.file("opening/picture001.png")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("opening/picture002.png")));

    Bytes images = built.value();
    images.resize(images.size() + 4, 0);
    // Picture numbers count from 1 and entries from 0, so picture 3 has entry 2, at bytes 9 and
    // 10. The two bytes make 0x7000, or 28,672, which is past the 26,000.
    images[5 + 2 * 2] = 0x70;  // picture 3's entry: beyond the 26,000 bytes the game loads
    images[5 + 2 * 2 + 1] = 0x00;
    dir.write("image1.bin", images);
    run = tool({"bank", "extract", dir.file("image1.bin"), dir.file("images")});
    // An entry that cannot be read is left out with a note on the standard error, and the run
    // still succeeds as long as other pictures were written.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(contains(run.out, "2 pictures, 1 left out")) << run.out;
    EXPECT_TRUE(contains(run.err, "picture 3 would start beyond the bytes the game loads (not written)"))
        << run.err;
    EXPECT_TRUE(std::filesystem::exists(dir.file("images/picture002.png")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("images/picture003.png")));

    Bytes none = built.value();
    // The first 261 bytes, with the offset entries, stay as built, so the entries still point into
    // the file but find only 0xFF there. With no picture left to write, the run fails instead of
    // leaving one out.
    for (std::size_t i = 5 + 256; i < none.size(); ++i) none[i] = 0xFF;  // nothing decodes
    dir.write("image2.bin", none);
    run = tool({"bank", "extract", dir.file("image2.bin"), dir.file("none")});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.err, "no picture of the bank decodes")) << run.err;
}

}  // namespace
}  // namespace morvantis::kit

namespace morvantis::kit {
namespace {

TEST(Tool, TheBuiltInTablesDecompileToASourceThatCompilesBackToThem) {
    testing::TempDir dir;
    ASSERT_EQ(tool({"story", "decompile", "--builtin", dir.file("chapter0.story")}).status, 0);
    ASSERT_EQ(tool({"story", "compile", dir.file("chapter0.story"), dir.file("str0.dat")}).status, 0);
    const ChapterStory builtin{chapter0_actors(), chapter0_image_sets(), chapter0_hotspots(),
                               chapter0_scenes()};
    EXPECT_EQ(dir.read("str0.dat"), story_bytes(builtin));
    EXPECT_EQ(tool({"story", "check", dir.file("chapter0.story")}).status, 0);

    // Without --builtin one operand is too few, and with it two are too many, because the tables
    // then take the place of the input file.
    EXPECT_EQ(tool({"story", "decompile", dir.file("chapter0.story")}).status, exit_usage);
    EXPECT_EQ(tool({"story", "decompile", "--builtin", dir.file("a"), dir.file("b")}).status, exit_usage);
}

}  // namespace
}  // namespace morvantis::kit

namespace morvantis::kit {
namespace {

TEST(Tool, PictureEncodeSaysWhichCellsTheTableCannotShowAndStrictRefusesThem) {
    testing::TempDir dir;
    std::string error;
    // Black is source colour 0 of the built-in tables; 0x123456 is none of them, in the cell at x 8-15
    // of row 3 only.
    std::vector<std::uint8_t> pixels(16 * 8, 0);
    // Sets pixels 56 to 63, which are x 8-15 of row 3, to palette entry 1. A cell is 8 x 1 pixels,
    // so the 16 x 8 picture has 2 x 8 = 16 cells and exactly one of them is off, as the messages
    // below say.
    for (int x = 8; x < 16; ++x) pixels[3 * 16 + std::size_t(x)] = 1;
    ASSERT_TRUE(host::write_indexed_png(dir.file("fits.png"), 16, 8, std::vector<std::uint8_t>(16 * 8, 0),
                                        {0x000000}, error))
        << error;
    ASSERT_TRUE(host::write_indexed_png(dir.file("off.png"), 16, 8, pixels, {0x000000, 0x123456}, error))
        << error;

    ToolRun run = tool({"picture", "encode", dir.file("fits.png"), dir.file("fits.bin")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(contains(run.out, "cannot keep")) << run.out;
    EXPECT_EQ(tool({"picture", "encode", dir.file("fits.png"), dir.file("strict.bin"), "--strict"}).status,
              0);

    // Without --strict the lost colours are only reported and the bank is still built. One good
    // and one bad picture go in together to show that the report names only the bad one.
    run = tool({"bank", "build", dir.file("bank.bin"), dir.file("fits.png"), dir.file("off.png")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(contains(run.out,
                         "off.png: 1 of 16 cells (8 x 1 pixels) cannot keep their colours through the "
                         "chapter's dithering table; the furthest from the PNG is at x 8-15, y 3"))
        << run.out;
    // (18,52,86) is 0x123456 in decimal. The message gives the full count of 8 pixels but lists
    // only the first three places.
    EXPECT_TRUE(contains(run.out, "off.png: colour (18,52,86) is none the table shows; the nearest is "))
        << run.out;
    EXPECT_TRUE(contains(run.out, "; 8 pixels, at (8, 3), (9, 3), (10, 3), ...\n")) << run.out;
    EXPECT_FALSE(contains(run.out, "fits.png:")) << run.out;

    // In the author's own colours: a stray colour names its nearest, three colours in a cell are told.
    std::string own;
    // Gives 16 shades of red in steps of 16, from 0 to 240, so that the nearest colour can be
    // worked out by hand.
    for (int c = 0; c < 16; ++c) own += std::to_string(c) + ": " + std::to_string(c * 16) + " 0 0\n";
    dir.write("own.txt", std::vector<std::uint8_t>(own.begin(), own.end()));
    std::vector<std::uint8_t> crowded(16 * 8, 0);
    // Pixels (9, 2) and (10, 2) join the black around them, which puts three colours in the cell
    // at x 8-15, y 2. All three are in the table, so only the crowding is reported there. Pixel
    // (3, 6) is 0x210101, or (33,1,1), whose nearest is 2 x 16 = 32 red, colour 2; its cell holds
    // just two colours and is not called crowded.
    crowded[2 * 16 + 9] = 1;
    crowded[2 * 16 + 10] = 2;
    crowded[6 * 16 + 3] = 3;
    ASSERT_TRUE(host::write_indexed_png(dir.file("crowded.png"), 16, 8, crowded,
                                        {0x000000, 0x100000, 0x200000, 0x210101}, error))
        << error;
    run = tool(
        {"picture", "encode", dir.file("crowded.png"), dir.file("c.bin"), "--colours", dir.file("own.txt")});
    EXPECT_TRUE(contains(run.out,
                         "crowded.png: colour (33,1,1) is none the table shows; the nearest is "
                         "(32,0,0), source colour 2; 1 pixel, at (3, 6)\n"))
        << run.out;
    EXPECT_TRUE(contains(run.out,
                         "crowded.png: 1 cell holds more than the two colours a cell can show, at "
                         "x 8-15, y 2\n"))
        << run.out;

    // The same picture that went into the bank with a mere report is refused under --strict: the
    // report moves to the standard error, the status is 1 and no file is written.
    run = tool({"picture", "encode", dir.file("off.png"), dir.file("off.bin"), "--strict"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.err, "off.png: 1 of 16 cells")) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("off.bin")));
}

}  // namespace
}  // namespace morvantis::kit

namespace morvantis::kit {
namespace {

// The same missing message is looked up twice, with and without the story source, to show that the
// source adds the line and column of the clause to the scene and choice read from the compiled
// file.
TEST(Tool, CheckWithTheStorySourcesNamesTheClauseThatUsesAMissingMessage) {
    testing::TempDir dir;
    std::string error;
    ASSERT_TRUE(testing::write_fixture_data(dir.path().string(), error)) << error;
    const std::string sources = dir.file("src");
    std::filesystem::create_directory(sources);
    const std::string story =
        "actor 1 first-scene 0\nhotspot 5 at 8,144 to 65,193\n"
        "hotspot 7 at 152,60 to 215,115 actors 1\n"
        "scene 0\n  show message 4\n  choice message 77 pass 1:end\n";
    dir.write("src/chapter2.story", Bytes(story.begin(), story.end()));
    // The compile accepts message 77 although the fixture has none, since a message given by
    // number is not looked up there. It must come before the check, which reads str2.dat from the
    // data directory.
    ASSERT_EQ(tool({"story", "compile", dir.file("src/chapter2.story"), dir.file("str2.dat")}).status, 0);

    ToolRun run = tool({"check", dir.path().string(), "--source", sources});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.out, dir.file("src/chapter2.story") + ":6:3: " + dir.file("texte2.bin") +
                                      ": message 77, used by scene 0 choice 1 of str2.dat: does not exist"))
        << run.out;
    // Without the sources: the scene and the field.
    run = tool({"check", dir.path().string()});
    EXPECT_TRUE(
        contains(run.out, dir.file("texte2.bin") + ": message 77, used by scene 0 choice 1 of str2.dat"))
        << run.out;
}

}  // namespace
}  // namespace morvantis::kit

namespace morvantis::kit {
namespace {

TEST(Tool, PreviewHotspotsMarksEveryCellThePointerPicksThemFrom) {
    testing::TempDir data;
    std::string error;
    ASSERT_TRUE(testing::write_fixture_data(data.path().string(), error)) << error;
    const auto screen = preview_hotspots(data.path().string(), 1);
    ASSERT_TRUE(screen.ok()) << screen.problem().describe();
    // The screen is stored row by row, 640 pixels to a row. The caller doubles x itself, while y
    // is the same on the screen as in the source.
    const auto at = [&](int x, int y) { return screen.value()[std::size_t(y) * 640 + std::size_t(x)]; };
    // The fixture's actor hotspots: 7 at 280,92 to 304,123 and 8 at 232,43 to 278,108. A cell's point is
    // (8c + 3, 8r + 5), drawn two screen pixels to a source pixel.
    int sevens = 0, eights = 0;
    // Walks every cell of columns 1-38 and rows 1-17 and works out from the rectangles alone which
    // hotspot its point falls in. The two rectangles share no x, so the order of the tests does
    // not matter.
    for (int row = 1; row <= 17; ++row)
        for (int column = 1; column <= 38; ++column) {
            const int x = 8 * column + 3, y = 8 * row + 5;
            const std::uint8_t colour = at(2 * x, y);
            if (x >= 280 && x <= 304 && y >= 92 && y <= 123) {
                EXPECT_EQ(colour, hotspot_map_colour(7)) << column << "," << row;
                ++sevens;
            } else if (x >= 232 && x <= 278 && y >= 43 && y <= 108) {
                EXPECT_EQ(colour, hotspot_map_colour(8)) << column << "," << row;
                ++eights;
            }
        }
    // The counts guard against a loop that matches nothing. Hotspot 7 takes columns 35-37 (x 283
    // to 299) and rows 11-14 (y 93 to 117), 3 x 4 = 12 cells. Hotspot 8 takes columns 29-34 and
    // rows 5-12, 6 x 8 = 48.
    EXPECT_EQ(sevens, 12);
    EXPECT_EQ(eights, 48);
    // The rectangles' edges, and the frame's own pixels beside them.
    EXPECT_EQ(at(2 * 280, 100), hotspot_map_colour(7));
    // Source x 304 covers screen pixels 608 and 609. The second one is tested, so the right edge
    // must be filled to its full width.
    EXPECT_EQ(at(2 * 304 + 1, 100), hotspot_map_colour(7));
    EXPECT_EQ(at(2 * 240, 43), hotspot_map_colour(8));
    // One row above the top edge at y 43, where the fill must already have stopped.
    EXPECT_NE(at(2 * 240, 42), hotspot_map_colour(8));

    EXPECT_EQ(
        tool({"preview", data.path().string(), data.file("p.png"), "--hotspots", "--chapter", "1"}).status,
        0);
}

TEST(Tool, PreviewHotspotsLegendNamesEachHotspotBesideItsNumber) {
    HotspotTable hotspots{};
    // Hotspot numbers count from 1 and table slots from 0. Every placed hotspot gets the same
    // rectangle, since only the wording of the legend is tested. Actor slots not filled stay 0 and
    // name no actor; the list given must fit in the record.
    const auto place = [&](int h, std::vector<std::uint8_t> actors) {
        HotspotRecord& r = hotspots[std::size_t(h - 1)];
        r.x1.set(10);
        r.y1.set(10);
        r.x2.set(20);
        r.y2.set(20);
        std::copy(actors.begin(), actors.end(), r.actor_numbers.begin());
    };
    // Numbers that are not placed, such as 2, stay all zero and get no line in the legend.
    for (const int h : {1, 5, 6}) place(h, {});
    place(7, {1, 2});
    place(8, {2});
    place(9, {3});
    // Hotspots 6 and 8 and actor 3 are left without names on purpose, to show what the legend
    // falls back on: the role, the actors started, and "actor 3" by its number.
    StoryNames names;
    names.actors = {{1, "keeper"}, {2, "gull"}};
    names.hotspots = {{1, "previous_choice"}, {5, "onward"}, {7, "door"}, {9, "well"}};
    // A control its role names says no more; another name keeps the role; no name, no change.
    EXPECT_EQ(
        hotspot_legend(hotspots, names),
        (std::vector<std::string>{"1 previous_choice", "5 onward: continue", "6 confirm",
                                  "7 door: starts keeper, gull", "8 starts gull", "9 well: starts actor 3"}));
}

}  // namespace
}  // namespace morvantis::kit
