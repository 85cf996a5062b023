// The start and title, the chapter opening and its music rule, and the order of the start's requests.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "game/driver/sequences.h"
#include "game/record/game.h"
#include "game/sound/music_player.h"
#include "support/story_data.h"
#include "support/test_rig.h"

namespace morvantis {
namespace {

using testing::Cell;

// Keys from the rig's queue, with a look at the screen each time the game waits for one.
class WatchingHost final : public machine::Host {
  public:
    WatchingHost(testing::QueueHost& keys, std::function<void()> on_wait)
        : keys_(keys), on_wait_(std::move(on_wait)) {}
    machine::KeyWait wait_key_byte() override {
        on_wait_();
        return keys_.wait_key_byte();
    }
    void flush_keys() override { keys_.flush_keys(); }

  private:
    testing::QueueHost& keys_;
    std::function<void()> on_wait_;
};

using Screen = std::array<std::uint8_t, machine::Ega::width_pixels * machine::Ega::height_pixels>;

// The colour of the ink in a text cell: 0 for an empty cell, -1 for more than one colour.
int ink_colour(const Screen& screen, Cell cell) {
    int ink = 0;
    for (int y = 8 * cell.row; y < 8 * cell.row + 8; ++y)
        for (int x = 16 * cell.column; x < 16 * cell.column + 16; ++x) {
            const int c = screen[std::size_t(y * machine::Ega::width_pixels + x)];
            if (c == 0) continue;
            if (ink != 0 && ink != c) return -1;
            ink = c;
        }
    return ink;
}

class Sequences : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::write_common_files(rig.data);
        testing::write_chapter_files(rig.data, 0);
    }
    // Runs the start sequence with `keys`; the screen is kept at the first wait for a key.
    std::optional<machine::ProgramTerminated> start(std::initializer_list<std::uint8_t> keys) {
        WatchingHost host(rig.host, [this] {
            if (!first_wait_seen) rig.machine.ega.colour_numbers(first_wait);
            first_wait_seen = true;
        });
        rig.machine.host = &host;
        rig.host.push(keys);
        auto end = rig.run([](Game& game) { run_start_sequence(game); });
        rig.machine.host = &rig.host;
        return end;
    }

    testing::TestRig rig;
    Game& g = *rig.game;
    Screen first_wait{};
    bool first_wait_seen = false;
};

TEST_F(Sequences, TheTitleWaitsForSpaceOrEnterThenChapterZeroOpens) {
    EXPECT_FALSE(start({'x', 27, 0, 0x3B, 13}).has_value());

    EXPECT_TRUE(rig.host.keys.empty());
    // The title picture fills the screen, drawn through the second dithering table.
    EXPECT_TRUE(std::all_of(first_wait.begin(), first_wait.end(),
                            [](std::uint8_t c) { return c == testing::title_screen_colour; }));
    EXPECT_EQ(rig.machine.dos.files_opened(),
              (std::vector<std::string>{"Palette.dat", "garde0.bin", "prese0.bin", "texte5.bin", "texte0.bin",
                                        "image0.bin", "music0.bin"}));
    EXPECT_EQ(rig.machine.dos.free_memory(), 600u * 1024u - (65'536u + 32'768u + 26'000u + 8'192u + 4'608u));
    EXPECT_EQ(g.story.chapter, 0);
    EXPECT_EQ(g.pointer.row * 100 + g.pointer.column, 101);
    EXPECT_EQ(g.pointer.visible, 1);
    EXPECT_TRUE(g.music.installed);
    EXPECT_EQ(g.music.enabled, 1);
    EXPECT_EQ(g.dither.dither_choice, 0);
    EXPECT_EQ(testing::last_message_printed(g), 1);  // chapter 0's title
    EXPECT_EQ(testing::area_colour(g, 0, 16, 640, 128), testing::frame_colour);
    EXPECT_EQ(testing::area_colour(g, 0, 192, 640, 8), testing::panel_colour);
}

TEST_F(Sequences, TheTitleTextsStandWhereAndInTheColoursGiven) {
    // A title picture that does not decode is not drawn: the texts stay for the wait at the title.
    rig.data.write("garde0.bin", kit::single_picture_file({0, 45, 17}));
    ASSERT_FALSE(start({32}).has_value());

    struct Line {
        int row, column, colour;
        const char* text;
    };
    for (const Line& line : {Line{1, 1, 15, "TALVORIX  and  QUARLEN"}, Line{2, 1, 15, "presents"},
                             Line{11, 11, 11, "MORVANTIS"}, Line{20, 17, 14, "after Velmaro"}}) {
        const std::string text = line.text;
        for (int i = -1; i <= int(text.size()); ++i) {
            const bool blank = i < 0 || i == int(text.size()) || text[std::size_t(i)] == ' ';
            EXPECT_EQ(ink_colour(first_wait, Cell{line.row, line.column + i}), blank ? 0 : line.colour)
                << text << " at " << i;
        }
    }
}

TEST_F(Sequences, TheHeapBuffersComeAfterTheScreenBuffersAndTheirLackIsFatal) {
    testing::TestRig small(65'536u + 32'768u + 26'000u + 8'191u);
    testing::write_common_files(small.data);
    const auto end = small.run([](Game& game) { run_start_sequence(game); });
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->end, machine::RunEnd::fatal);
    EXPECT_EQ(small.console, "<0008>\r\nerreur d'allocation memoire\r\n\a");
    EXPECT_TRUE(small.machine.dos.files_opened().empty());
    EXPECT_EQ(small.machine.ega.mode(), machine::VideoMode::text_80x25);
}

TEST_F(Sequences, OnlyChapterZeroSwitchesTheMusicOnWhateverItWas) {
    testing::write_chapter_files(rig.data, 3);
    ASSERT_FALSE(start({32}).has_value());
    struct Case {
        std::uint16_t chapter;
        bool on_before, on_after;
    };
    for (const Case c : {Case{3, false, false}, Case{3, true, true}, Case{0, false, true}}) {
        if (c.on_before)
            music_on(g);
        else
            music_off(g);
        g.story.chapter = c.chapter;
        open_chapter(g);
        EXPECT_EQ(g.music.enabled, c.on_after ? 1 : 0) << c.chapter << c.on_before;
        EXPECT_EQ(g.music.position, 0);  // rewound: the tune starts from its first byte
    }
}

TEST_F(Sequences, EveryChapterShowsItsOwnTitleAndThePictureBankOfItsDigit) {
    testing::write_chapter_files(rig.data, 9);
    ASSERT_FALSE(start({32}).has_value());
    g.story.chapter = 9;
    open_chapter(g);
    EXPECT_EQ(testing::last_message_printed(g), 10);
    EXPECT_EQ(g.story.chapter, 9);
    const auto& opened = rig.machine.dos.files_opened();
    EXPECT_EQ(
        std::vector<std::string>(opened.end() - 5, opened.end()),
        (std::vector<std::string>{"prese9.bin", "texte5.bin", "texte9.bin", "image9.bin", "music9.bin"}));
}

TEST_F(Sequences, AFramePictureThatDoesNotDecodeIsLeftOut) {
    ASSERT_FALSE(start({32}).has_value());
    // Pictures wider than the screen.
    const kit::Bytes broken = {0, 45, 17};
    rig.data.write("prese3.bin", kit::table_bank_file({broken, broken}));
    g.story.chapter = 3;
    show_chapter_frame(g);
    // The SceneBuffer keeps the frame it had, and the panel under it stays.
    EXPECT_EQ(testing::area_colour(g, 0, 16, 640, 128), testing::frame_colour);
    EXPECT_EQ(testing::area_colour(g, 0, 192, 640, 8), testing::panel_colour);
}

}  // namespace
}  // namespace morvantis
