// Every kind of data file and the slot file, cut short at every byte offset and loaded by the game: what
// arrived is used, the rest of the buffer keeps what an earlier file left there, and nothing that
// reads it goes outside a buffer, a table or the screen.
#include <gtest/gtest.h>

#include <cstring>
#include <span>

#include "game/display/dithered_drawing.h"
#include "game/display/messages.h"
#include "game/display/picture_decoder.h"
#include "game/driver/command_reader.h"
#include "game/record/game.h"
#include "game/screen/pointer.h"
#include "game/screen/screen.h"
#include "game/screen/text.h"
#include "game/sound/music_player.h"
#include "game/story/chapter0_tables.h"
#include "game/story/saved_games.h"
#include "game/story/scene_progression.h"
#include "game/story/story_file.h"
#include "support/fixture_data.h"
#include "support/malformed_files.h"
#include "support/play_scene.h"
#include "support/test_rig.h"

namespace morvantis {
namespace {

using testing::play_current_scene;

using testing::FileBytes;

FileBytes prefix(const FileBytes& file, std::size_t length) {
    return FileBytes(file.begin(), file.begin() + std::ptrdiff_t(std::min(length, file.size())));
}

// What a load of `file` cut to `length` bytes leaves in a buffer that held `before`: the 5-byte header
// lands at the buffer's start and the body then over it from the start; the rest keeps what it held.
template <std::size_t N>
std::array<std::uint8_t, N> loaded_over(std::array<std::uint8_t, N> before, const FileBytes& file,
                                        std::size_t length) {
    std::memcpy(before.data(), file.data(), std::min(length, data_file_header_size));
    if (length > data_file_header_size)
        std::memcpy(before.data(), file.data() + data_file_header_size,
                    std::min(length - data_file_header_size, N));
    return before;
}

class CutFiles : public ::testing::Test {
  protected:
    void SetUp() override { set_graphics_mode(g); }
    void write(const char* name, const FileBytes& bytes) { testing::write_new_file(rig.data, name, bytes); }

    testing::TestRig rig;
    Game& g = *rig.game;
};

TEST_F(CutFiles, APictureBankCutAnywhereDrawsEveryPictureAsTheBytesThatArrivedGiveIt) {
    const FileBytes bank = testing::fixture_file("image0.bin");
    const FileBytes earlier = testing::fixture_file("prese0.bin");
    constexpr int pictures = 24;
    ASSERT_GT(bank.size(), 2000u);

    // Each picture of the whole file: where its bytes end in the body, and what it decodes to.
    write("image0.bin", bank);
    load_picture_bank(g, "image0.bin");
    std::array<std::size_t, pictures + 1> starts{};
    std::array<std::size_t, pictures + 1> ends{};
    std::array<DecodeBuffer, pictures + 1> whole{};
    for (int n = 1; n <= pictures; ++n) {
        const auto next = bank_picture_offset(g.pictures.buffer, n + 1);
        starts[std::size_t(n)] = *bank_picture_offset(g.pictures.buffer, n);
        ends[std::size_t(n)] = n < pictures ? *next : bank.size() - data_file_header_size;
        ASSERT_TRUE(decode_picture(g.pictures.buffer, *bank_picture_offset(g.pictures.buffer, n),
                                   whole[std::size_t(n)])
                        .ok);
    }

    for (std::size_t length = 0; length <= bank.size(); ++length) {
        write("prese0.bin", earlier);
        load_picture_bank(g, "prese0.bin");
        const auto expected = loaded_over(g.pictures.buffer, bank, length);
        write("image0.bin", prefix(bank, length));
        load_picture_bank(g, "image0.bin");
        ASSERT_EQ(g.pictures.buffer, expected) << "cut at " << length;

        // A picture whose table entry and bytes all arrived is the whole file's picture; one that the
        // cut reaches is drawn only inside its own rectangle, or not at all. (Those wholly past the cut
        // are the earlier file's bytes.)
        const std::size_t body = length > data_file_header_size ? length - data_file_header_size : 0;
        for (int n = 1; n <= pictures; ++n) {
            const auto offset = bank_picture_offset(g.pictures.buffer, n);
            ASSERT_TRUE(offset.has_value());
            DecodeBuffer decoded{};
            const DecodedPicture p = decode_picture(g.pictures.buffer, *offset, decoded);
            if (std::size_t(2 * n) <= body && ends[std::size_t(n)] <= body) {
                ASSERT_TRUE(p.ok && decoded == whole[std::size_t(n)])
                    << "picture " << n << ", cut at " << length;
                continue;
            }
            if (std::size_t(2 * n) <= body && starts[std::size_t(n)] > body) continue;
            const testing::Planes before = testing::planes_of(rig.machine.ega);
            draw_bank_picture(g, std::int16_t(n), 64, 16);
            const testing::Planes after = testing::planes_of(rig.machine.ega);
            if (!p.ok) {
                ASSERT_EQ(after, before) << "picture " << n << ", cut at " << length;
            } else {
                ASSERT_TRUE(testing::same_outside(before, after, 16, p.height, 8, p.width / 8))
                    << "picture " << n << ", cut at " << length;
            }
        }
    }
}

TEST_F(CutFiles, AMessageFileCutAnywherePrintsOnlyTheMessagesItCloses) {
    const FileBytes file = testing::fixture_file("texte0.bin");
    const FileBytes earlier = testing::fixture_file("texte5.bin");
    write("texte0.bin", file);
    load_messages(g);
    const MessageBank whole = g.messages;
    ASSERT_GT(whole.messages_loaded, 40);

    pointer_init(g);
    for (std::size_t length = 0; length <= file.size(); ++length) {
        write("texte5.bin", earlier);
        g.story.chapter = 5;
        load_messages(g);
        g.story.chapter = 0;
        const auto expected = loaded_over(g.messages.buffer, file, length);
        write("texte0.bin", prefix(file, length));
        load_messages(g);
        ASSERT_EQ(g.messages.buffer, expected) << "cut at " << length;

        // The messages closed before the cut are those of the whole file; the one it cuts prints
        // nothing, even where the earlier file left a terminator behind it.
        int closed = 0;
        while (closed < whole.messages_loaded && whole.message_table[std::size_t(closed + 1)] + 5u <= length)
            ++closed;
        ASSERT_EQ(g.messages.messages_loaded, closed) << "cut at " << length;
        for (int k = 0; k <= closed; ++k)
            ASSERT_EQ(g.messages.message_table[std::size_t(k)], whole.message_table[std::size_t(k)]);
        const TextState text_before = g.text;
        const testing::Planes screen_before = testing::planes_of(rig.machine.ega);
        print_message(g, std::uint16_t(closed + 1));
        EXPECT_EQ(testing::planes_of(rig.machine.ega), screen_before) << "cut at " << length;
        EXPECT_EQ(g.text.row, text_before.row);
        EXPECT_EQ(g.text.column, text_before.column);
        if (closed > 0) print_message(g, std::uint16_t(closed));
        EXPECT_LE(g.text.row, 24);
        EXPECT_LE(g.text.column, 39);
    }
}

// The divisor sounding after each of `ticks` ticks of `score`, loaded after `earlier` has played.
std::vector<std::uint32_t> heard(testing::TestRig& rig, const FileBytes& earlier, const FileBytes& score,
                                 int ticks) {
    Game& g = *rig.game;
    std::vector<std::uint32_t> divisors;
    rig.data.write("music0.bin", earlier);
    music_load(g);
    music_on(g);
    for (int t = 0; t < 30; ++t) rig.machine.timer.tick();
    music_off(g);
    rig.data.write("music0.bin", score);
    music_load(g);
    music_on(g);
    for (int t = 0; t < ticks; ++t) {
        rig.machine.timer.tick();
        divisors.push_back(rig.machine.speaker.sounding_divisor());
    }
    music_off(g);
    return divisors;
}

TEST_F(CutFiles, AScoreCutAnywherePlaysAsIfAnEndMarkerFollowedTheBytesThatArrived) {
    // Length, tempo and octave events, notes, a rest and a pause, so that a cut lands in every kind.
    const FileBytes score =
        kit::score_file({0x04, 0xAA, 0x88, 0xC1, 0xC5, 0xC0, 0x81, 0xCC, 0xE0, 0x10, 0xA2, 0xD3, 0xFF});
    const FileBytes longer = kit::score_file(FileBytes(600, 0xC7));  // a tail that must never be heard
    music_init(g);
    for (std::size_t length = 0; length <= score.size(); ++length) {
        FileBytes ended = prefix(score, length);
        ended.resize(std::max<std::size_t>(ended.size(), data_file_header_size));
        ended.push_back(0xFF);
        testing::TestRig reference;
        music_init(*reference.game);
        ASSERT_EQ(heard(rig, longer, prefix(score, length), 200), heard(reference, longer, ended, 200))
            << "cut at " << length;
    }
}

TEST_F(CutFiles, AStoryFileCutAnywhereFillsItsTablesAsFarAsItGoes) {
    // The fixture comic's image bank, so that pictures, portraits and image sets draw.
    for (const char* name : {"image0.bin", "texte0.bin"}) write(name, testing::fixture_file(name));
    load_picture_bank(g, "image0.bin");
    load_messages(g);
    pointer_init(g);

    const FileBytes story = testing::fixture_story_file();
    ASSERT_EQ(story.size(), story_file_size);
    FileBytes chapter0(story_file_size);
    std::memcpy(chapter0.data(), &chapter0_actors(), 80);
    std::memcpy(chapter0.data() + 80, &chapter0_image_sets(), 140);
    std::memcpy(chapter0.data() + 220, &chapter0_hotspots(), 168);
    std::memcpy(chapter0.data() + 388, &chapter0_scenes(), 7776);

    for (std::size_t length = 0; length <= story.size(); ++length) {
        install_chapter0_tables(g.story, g.tables, true);
        g.story.chapter = 1;
        write("str1.dat", prefix(story, length));
        load_story_file(g);

        FileBytes tables(story_file_size);
        std::memcpy(tables.data(), &g.story.actors, 80);
        std::memcpy(tables.data() + 80, &g.tables.image_sets, 140);
        std::memcpy(tables.data() + 220, &g.tables.hotspots, 168);
        std::memcpy(tables.data() + 388, &g.tables.scenes, 7776);
        FileBytes expected = chapter0;
        std::copy(story.begin(), story.begin() + std::ptrdiff_t(length), expected.begin());
        ASSERT_EQ(tables, expected) << "cut at " << length;

        // Where a cut splits a record, the half-old, half-new tables are played: every actor hotspot,
        // every actor's page (the choice loops end when the keys run out), every picture number.
        const bool splits_a_record =
            length == 80 || length == 220 || length == 388 || (length > 388 && (length - 388) % 108 < 2);
        if (!splits_a_record && length % 509 != 0) continue;
        g.story.flags.fill(0);
        g.work = WorkingState{};
        for (std::uint16_t h = 7; h <= 12; ++h) start_hotspot_actors(g, h);
        for (std::uint8_t a = 1; a <= actor_count; ++a) {
            g.story.current_actor = a;
            take_current_actor_page(g);
            rig.run([](Game& game) { play_current_scene(game); });
            select_next_actor(g, a);
        }
        for (std::uint16_t n = 0; n <= 56; ++n) draw_picture_by_number(g, n, 16, 16);
        EXPECT_LE(g.text.row, 24) << "cut at " << length;
    }
}

TEST_F(CutFiles, APaletteCutAnywhereKeepsTheBuiltInColoursWhereItDoesNotReach) {
    const FileBytes palette = testing::fixture_file("Palette.dat");
    ASSERT_EQ(palette.size(), 64u);
    const auto builtin = make_builtin_dither_tables();
    for (std::size_t length = 0; length <= palette.size(); ++length) {
        g.dither.tables = builtin;
        write("Palette.dat", prefix(palette, length));
        load_dither_tables(g);
        for (std::size_t i = 0; i < 64; ++i) {
            const std::uint8_t expected =
                i < length ? std::uint8_t(palette[i] << 4) : builtin[i / 32][(i % 32) / 2][i % 2];
            ASSERT_EQ(g.dither.tables[i / 32][(i % 32) / 2][i % 2], expected)
                << "byte " << i << ", cut at " << length;
        }
    }
}

TEST_F(CutFiles, ASlotCutAnywhereIsRefusedWithThePromptOnceAndChangesNothing) {
    StoryState saved;
    saved.actors = chapter0_actors();
    saved.actors[2].page = 3;
    saved.current_actor = 3;
    saved.flags[9] = 1;
    const auto whole = encode_slot(saved);
    testing::PromptCountingHost host;
    host.game = &g;
    rig.machine.host = &host;
    set_colour(g, 15);

    for (std::size_t length = 0; length <= whole.size(); ++length) {
        g.story = StoryState{};
        clear_text_area(g);
        write("qavo2", FileBytes(whole.begin(), whole.begin() + std::ptrdiff_t(length)));
        host.prompt_waits = 0;
        host.push({'2', ' '});
        ASSERT_FALSE(rig.run(load_game).has_value());
        const bool accepted = length == whole.size();
        EXPECT_EQ(host.prompt_waits, accepted ? 0 : 1) << "cut at " << length;
        EXPECT_EQ(host.keys.size(), accepted ? 1u : 0u) << "cut at " << length;
        host.keys.clear();
        const auto now = encode_slot(g.story);
        EXPECT_EQ(now, accepted ? whole : encode_slot(StoryState{})) << "cut at " << length;
    }
}

}  // namespace
}  // namespace morvantis
