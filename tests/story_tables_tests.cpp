// Chapter 0's built-in tables, the hotspot lookup over them, and the story-file reader.
#include <gtest/gtest.h>

#include <cstring>

#include "game/record/game.h"
#include "game/story/chapter0_tables.h"
#include "game/story/scene_progression.h"
#include "game/story/story_file.h"
#include "support/story_data.h"
#include "support/test_rig.h"

namespace morvantis {
namespace {

using testing::Cell;
using testing::StoryData;
using testing::TestRig;

// The index counts from 0, and the result is a copy of the record's raw bytes, so a test can cut
// out runs by offset without going through the record's field names.
std::vector<std::uint8_t> scene_bytes(int index) {
    const auto bytes = record_bytes(chapter0_scenes()[std::size_t(index)]);
    return {bytes.begin(), bytes.end()};
}

TEST(Chapter0Tables, ActorsImageSetsAndHotspotsHoldTheBuiltInValues) {
    const ActorTable& actors = chapter0_actors();
    // Only six values are listed; the rest of the array is zero, so the loop also checks that
    // actors 7 and up have first scene 0. The array's 20 entries bound actor_count here.
    const std::array<int, 20> first_scenes = {0, 14, 22, 30, 40, 43};
    for (int i = 0; i < actor_count; ++i) {
        EXPECT_EQ(actors[i].first_scene, first_scenes[i]) << "actor " << i + 1;
        // Or-ing the three fields gives 0 only when all of them are 0, so one comparison covers
        // them.
        EXPECT_EQ(actors[i].started | actors[i].page | actors[i].spare, 0) << "actor " << i + 1;
    }

    const ImageSetRecord& set52 = chapter0_image_sets()[2];
    EXPECT_EQ(set52.count, 4);
    EXPECT_EQ((std::vector<int>{set52.pictures.begin(), set52.pictures.begin() + 4}),
              (std::vector<int>{17, 18, 17, 18}));
    // Both coordinates are checked in one number: x 232 and y 64 give 232 * 1000 + 64 = 232064.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(set52.picture_x[i].get() * 1000 + set52.picture_y[i].get(), 232064);
    const ImageSetRecord& set53 = chapter0_image_sets()[3];
    EXPECT_EQ(set53.pictures[1], 11);
    EXPECT_EQ(set53.picture_x[1].get(), 112);
    EXPECT_EQ(set53.picture_y[1].get(), 80);
    EXPECT_EQ(chapter0_image_sets()[4].count, 0);

    const HotspotTable& hotspots = chapter0_hotspots();
    EXPECT_EQ(hotspots[5].x1.get(), 78);
    EXPECT_EQ(hotspots[5].x2.get(), 311);
    EXPECT_EQ(hotspots[7].y1.get(), 43);
    EXPECT_EQ(hotspots[7].actor_numbers[1], 4);
    // The index runs from 0 but hotspots are numbered from 1, hence h + 1 in the message. Entries
    // from index 8 on must be wholly zero.
    for (int h = 8; h < hotspot_count; ++h) {
        const auto bytes = record_bytes(hotspots[h]);
        EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; })) << h + 1;
    }
}

// The scene records byte by byte at the offsets the story files use, for scenes that show each kind of
// field: choices with pass and fail pages, the (100,100) positions, an image set, the end marker.
TEST(Chapter0Tables, ScenesAreLaidOutByteForByte) {
    // Scene is the index into the built-in table and offset counts bytes from the start of that
    // scene's record.
    struct Expect {
        int scene;
        int offset;
        std::vector<std::uint8_t> bytes;
    };
    // Positions are two-byte values with the low byte first, at offsets 10 and 12. In scene 7 the
    // run from offset 0 ends in 112, 0, 56, 0, which reads as 112 and 56.
    const std::vector<Expect> cases = {
        {1, 0, {1, 0, 0, 0, 0, 0, 9, 20, 5, 0, 16, 0, 16, 0}},
        {1, 24, {40, 41, 0}},
        {1, 44, {1, 4, 0, 0}},
        {1, 52, {1, 3, 2, 3, 3, 3, 4, 3}},
        {1, 92, {11, 0, 0, 0, 0}},
        {3, 10, {100, 0, 100, 0}},
        {7, 0, {6, 18, 0, 0, 0, 0, 0, 10, 20, 0, 112, 0, 56, 0}},
        {7, 18, {20}},
        {7, 28, {4}},
        {7, 44, {4, 0, 1, 10}},
        {7, 68, {1, 9, 2, 0, 3, 0, 4, 0}},
        {21, 44, {2, 99}},
        {21, 68, {1, 9}},
        {35, 24, {48, 49, 50}},
        {35, 60, {4, 7, 1, 0, 2, 0, 3, 0}},
        {37, 6, {26, 51, 0, 0, 100, 0, 100, 0}},
        {38, 18, {6, 19, 0}},
        {42, 0, {10, 0, 0, 0, 0, 0, 37, 0, 35, 0}},
    };
    for (const Expect& e : cases) {
        const std::vector<std::uint8_t> bytes = scene_bytes(e.scene);
        // The slice is as long as the expected run, so offset plus length must stay within the
        // record; a case reaching past its end would read outside the vector.
        const std::vector<std::uint8_t> got(bytes.begin() + e.offset,
                                            bytes.begin() + e.offset + long(e.bytes.size()));
        EXPECT_EQ(got, e.bytes) << "scene " << e.scene << " offset " << e.offset;
    }
    for (int s = 43; s < scene_count; ++s) {
        const std::vector<std::uint8_t> bytes = scene_bytes(s);
        EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; })) << s;
    }
}

TEST(HotspotLookup, FindsTheLowestNumberedHotspotHoldingTheHotPoint) {
    TestRig rig;
    Game& g = *rig.game;
    // The expected value is a hotspot number, one more than its table index, and 0 means that no
    // hotspot holds the point.
    struct Case {
        Cell cell;
        std::uint16_t hotspot;
    };
    // Cells are row, then column. The points noted beside them are x = 8 * column + 3 and y = 8 *
    // row + 5, so cell (18,7) gives 7 * 8 + 3 = 59 and 18 * 8 + 5 = 149. Where hotspots overlap,
    // as 3 and 5 do there, the lower number must win.
    const std::vector<Case> cases = {
        {{18, 7}, 3},                  // (59,149): inside 3 and 5
        {{18, 6}, 5},                  // (51,149)
        {{18, 9}, 1},                  // (75,149)
        {{21, 9}, 2},                  // (75,173): y 168 is the shared edge of 1 and 2, 173 only in 2
        {{21, 7}, 4},  {{23, 38}, 6},  // (307,189)
        {{12, 35}, 7}, {{5, 29}, 8},   // (235,45)
        {{1, 1}, 0},   {{17, 3}, 0},   // (27,141): just above the panel
    };
    for (const Case& c : cases) {
        g.pointer.row = std::uint16_t(c.cell.row);
        g.pointer.column = std::uint16_t(c.cell.column);
        EXPECT_EQ(find_hotspot_under_pointer(g), c.hotspot) << c.cell.row << "," << c.cell.column;
    }

    // Edges are inclusive and compared as signed values.
    g.tables.hotspots = {};
    // Stored in 16 bits, -100 becomes 65436. An unsigned comparison would put this left edge far
    // to the right of x 11 and miss the hotspot.
    g.tables.hotspots[10].x1.set(std::uint16_t(-100));
    g.tables.hotspots[10].y1.set(std::uint16_t(-100));
    // The right and bottom edges lie exactly on the hot point (11,13), so a hit shows that the
    // edges themselves count as inside.
    g.tables.hotspots[10].x2.set(11);
    g.tables.hotspots[10].y2.set(13);
    g.pointer.row = 1;
    g.pointer.column = 1;  // (11,13)
    EXPECT_EQ(find_hotspot_under_pointer(g), 11);
    // Moving the right edge one pixel left of the point must lose the hit. The other hotspots were
    // zeroed and cover only (0,0), so none of them can answer instead.
    g.tables.hotspots[10].x2.set(10);
    EXPECT_EQ(find_hotspot_under_pointer(g), 0);
}

// Builds tables whose values follow from base, so that they can be told from other contents. With
// base 7 the actors begin 7, 8, 9 and so on, and scene s has message 7 + s, cut to eight bits.
StoryData numbered_story(std::uint8_t base) {
    StoryData story;
    for (int i = 0; i < actor_count; ++i)
        story.actors[i] = ActorRecord{std::uint8_t(base + i), 0, std::uint8_t(i % 3), 0};
    story.image_sets[0].count = std::uint8_t(base);
    story.hotspots[0].x1.set(base);
    for (int s = 0; s < scene_count; ++s) story.scenes[s].alternatives[0].message = std::uint8_t(base + s);
    return story;
}

// The file replaces the chapter's tables; after a load that switched the chapter the actors read from
// the file go to the scratch table and the loaded ones stay.
TEST(StoryFile, ReplacesTheTablesOfTheChapterAndTheActorsUnlessALoadSwitchedIt) {
    struct Case {
        std::uint16_t chapter;
        std::uint8_t loaded_chapter_changed;
    };
    // Chapter 3 is a plain load; chapter 6 runs with the flag set, as after a load that switched
    // the chapter.
    for (const Case& c : {Case{3, 0}, Case{6, 1}}) {
        TestRig rig;
        Game& g = *rig.game;
        const StoryData story = numbered_story(7);
        testing::write_chapter_files(rig.data, c.chapter, &story);
        g.story.chapter = c.chapter;
        // The file's actor at this index holds only the values 11, 0, 1 and 0, so a page of 42
        // makes the actors in memory differ from it. It has to be set before the copy below is
        // taken.
        g.story.actors[4].page = 42;
        const ActorTable loaded = g.story.actors;
        // Taken before the load, to show that the scratch table stays untouched when the flag is
        // clear.
        const ActorTable scratch = g.tables.actor_scratch;
        g.work.loaded_chapter_changed = c.loaded_chapter_changed;

        load_story_file(g);

        const std::string what = "chapter " + std::to_string(c.chapter);
        const bool keep = c.loaded_chapter_changed == 1;
        // Exactly one file may be opened, named after the chapter, such as str3.dat.
        EXPECT_EQ(rig.machine.dos.files_opened(),
                  std::vector<std::string>{"str" + std::to_string(c.chapter) + ".dat"})
            << what;
        EXPECT_EQ(0, std::memcmp(&g.story.actors, keep ? &loaded : &story.actors, sizeof(ActorTable)))
            << what;
        EXPECT_EQ(0,
                  std::memcmp(&g.tables.actor_scratch, keep ? &story.actors : &scratch, sizeof(ActorTable)))
            << what;
        // These three tables come from the file whether or not the flag is set; only the actors
        // depend on it.
        EXPECT_EQ(0, std::memcmp(&g.tables.image_sets, &story.image_sets, sizeof(ImageSetTable))) << what;
        EXPECT_EQ(0, std::memcmp(&g.tables.hotspots, &story.hotspots, sizeof(HotspotTable))) << what;
        EXPECT_EQ(0, std::memcmp(&g.tables.scenes, &story.scenes, sizeof(SceneTable))) << what;
    }
}

TEST(StoryFile, AShortFileFillsAsFarAsItGoes) {
    TestRig rig;
    Game& g = *rig.game;
    const StoryData story = numbered_story(7);
    // The tables are written in the order actors, image sets, hotspots, scenes, which decides what
    // a cut leaves whole.
    kit::Bytes file = kit::story_file(story.actors, story.image_sets, story.hotspots, story.scenes);
    file.resize(100);  // the actors and the first 20 bytes of the image sets
    rig.data.write("str2.dat", file);
    g.story.chapter = 2;

    load_story_file(g);

    EXPECT_EQ(0, std::memcmp(&g.story.actors, &story.actors, sizeof(ActorTable)));
    const auto sets = record_bytes(g.tables.image_sets);
    const auto expected_sets = record_bytes(story.image_sets);
    const auto builtin_sets = record_bytes(chapter0_image_sets());
    EXPECT_TRUE(std::equal(sets.begin(), sets.begin() + 20, expected_sets.begin()));
    // The actors take 80 of the 100 bytes, so the cut falls inside the image sets. From byte 20 of
    // that table on, the built-in values must stand.
    EXPECT_TRUE(std::equal(sets.begin() + 20, sets.end(), builtin_sets.begin() + 20));
    EXPECT_EQ(0, std::memcmp(&g.tables.scenes, &chapter0_scenes(), sizeof(SceneTable)));
}

TEST(StoryFile, ChapterZeroOpensNothingAndPutsTheBuiltInTablesBack) {
    for (const int loaded_chapter_changed : {0, 1}) {
        TestRig rig;
        Game& g = *rig.game;
        const StoryData story = numbered_story(7);
        // The tables start out with other contents, so that finding the built-in ones afterwards
        // proves the load put them back.
        g.story.actors = story.actors;
        g.tables.image_sets = story.image_sets;
        g.tables.hotspots = story.hotspots;
        g.tables.scenes = story.scenes;
        g.story.chapter = 0;
        g.work.loaded_chapter_changed = std::uint8_t(loaded_chapter_changed);

        load_story_file(g);

        EXPECT_TRUE(rig.machine.dos.files_opened().empty());
        EXPECT_EQ(0, std::memcmp(&g.tables.image_sets, &chapter0_image_sets(), sizeof(ImageSetTable)));
        EXPECT_EQ(0, std::memcmp(&g.tables.hotspots, &chapter0_hotspots(), sizeof(HotspotTable)));
        EXPECT_EQ(0, std::memcmp(&g.tables.scenes, &chapter0_scenes(), sizeof(SceneTable)));
        // With the flag set, the actors already in memory must survive even in chapter 0, while
        // the other three tables are still restored.
        const ActorTable& expected_actors = loaded_chapter_changed == 1 ? story.actors : chapter0_actors();
        EXPECT_EQ(0, std::memcmp(&g.story.actors, &expected_actors, sizeof(ActorTable)))
            << "loaded_chapter_changed " << loaded_chapter_changed;
    }
}

}  // namespace
}  // namespace morvantis
