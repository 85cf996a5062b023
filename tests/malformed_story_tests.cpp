// Story tables that break their limits, played through the main loop over their whole value ranges:
// actor numbers 0 and 21-255, pages that lead past scene 71, image-set counts and picture numbers up to
// 255. Whatever would index outside a table is passed over; everything else plays as it stands.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <optional>

#include "game/driver/main_loop.h"
#include "game/driver/new_game.h"
#include "game/record/game.h"
#include "game/story/chapter0_tables.h"
#include "machine/program_end.h"
#include "support/story_data.h"
#include "support/test_rig.h"

namespace morvantis {
namespace {

using testing::KeyPath;
namespace cells = testing::cells;

// Key bytes from a list. While `recording`, the picture area's bytes are kept at every wait, under the
// number of bytes delivered before it.
class RecordingHost final : public machine::Host {
  public:
    using PictureArea = std::array<std::array<std::uint8_t, 144 * 80>, 4>;

    machine::KeyWait wait_key_byte() override {
        if (recording && game != nullptr) {
            PictureArea& area = seen[delivered];
            for (int p = 0; p < 4; ++p)
                std::copy_n(game->machine.ega.plane(p).begin(), area[std::size_t(p)].size(),
                            area[std::size_t(p)].begin());
        }
        if (delivered >= keys.size()) return machine::KeyWait{machine::KeyWait::Kind::exhausted, 0};
        return machine::KeyWait{machine::KeyWait::Kind::byte, keys[delivered++]};
    }
    void flush_keys() override {}

    const Game* game = nullptr;
    bool recording = false;
    std::vector<std::uint8_t> keys;
    std::size_t delivered = 0;
    std::map<std::size_t, PictureArea> seen;
};

struct Tables {
    ActorTable actors = chapter0_actors();
    ImageSetTable image_sets = chapter0_image_sets();
    HotspotTable hotspots = chapter0_hotspots();
    SceneTable scenes{};
};

class WildStory : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::write_common_files(data);
        testing::write_chapter_files(data, 0);
    }
    // A fresh game played from its start, with `t` in place of chapter 0's tables, until the keys run
    // out: a Space at the title, then `keys`.
    Game& play(const Tables& t, const KeyPath& keys) {
        // A machine of its own for every run: each start takes its buffers from the free memory.
        machine = std::make_unique<machine::Machine>(data.path().string(), 600u * 1024u, &host);
        game = make_game(*machine);
        Game& g = *game;
        g.story.actors = t.actors;
        g.tables.image_sets = t.image_sets;
        g.tables.hotspots = t.hotspots;
        g.tables.scenes = t.scenes;
        host.game = &g;
        host.keys = {' '};
        host.keys.insert(host.keys.end(), keys.bytes().begin(), keys.bytes().end());
        host.delivered = 0;
        host.seen.clear();
        const std::optional<machine::ProgramTerminated> end =
            machine::run_until_terminated([&g] { run_game(g); });
        if (end) {
            EXPECT_EQ(end->end, machine::RunEnd::keys_exhausted);
        } else {
            ADD_FAILURE() << "the game returned";
        }
        return g;
    }
    // The picture area right before and right after the script's key `j` (0 is the first after the
    // title's Space).
    const RecordingHost::PictureArea& before_key(std::size_t j) const { return host.seen.at(j + 1); }
    const RecordingHost::PictureArea& after_key(std::size_t j) const { return host.seen.at(j + 2); }
    static int colour(const RecordingHost::PictureArea& area, int x, int y) {
        const std::size_t offset = std::size_t(y) * 80 + std::size_t(x) / 8;
        int c = 0;
        for (int p = 0; p < 4; ++p) c |= ((area[std::size_t(p)][offset] >> (7 - x % 8)) & 1) << p;
        return c;
    }

    testing::TempDir data;
    RecordingHost host;
    std::unique_ptr<machine::Machine> machine;
    std::unique_ptr<Game> game;
};

TEST_F(WildStory, ActorNumbersZeroAndAbove20ArePassedOverInHotspotsAndPageMoves) {
    std::vector<std::uint8_t> wild = {0};
    for (int a = 21; a <= 255; ++a) wild.push_back(std::uint8_t(a));
    for (std::size_t i = 0; i < wild.size(); i += 5) {
        const auto v = [&](std::size_t k) { return wild[(i + k) % wild.size()]; };
        Tables t;
        t.hotspots[6].actor_numbers = {1, v(0), v(1), 2, v(2)};
        // Actor 1's first page moves every actor its pairs name, then stops.
        t.scenes[0].alternatives[0].message = 5;
        t.scenes[0].choice_pass_pages[0] = {{{v(3), 7}, {1, 2}, {v(4), page_end_marker}, {2, 3}}};
        Game& played = play(t, KeyPath().pick(cells::actors_1_2).pick(cells::continue_story));

        const std::string what = "actors " + std::to_string(v(0)) + " to " + std::to_string(v(4));
        EXPECT_EQ(played.story.chapter, 0) << what;  // no end marker reached a real actor
        EXPECT_EQ(played.story.current_actor, 1) << what;
        EXPECT_EQ(played.story.actors[0].started, 1) << what;
        EXPECT_EQ(played.story.actors[0].page, 2) << what;
        EXPECT_EQ(played.story.actors[1].started, 1) << what;
        EXPECT_EQ(played.story.actors[1].page, 3) << what;
        for (int a = 2; a < actor_count; ++a) {
            EXPECT_EQ(played.story.actors[std::size_t(a)].started, 0) << what;
            EXPECT_EQ(played.story.actors[std::size_t(a)].page, 0) << what;
        }
    }
}

TEST_F(WildStory, PagesLeadingPastScene71ShowNothingAndMoveNothing) {
    Tables t;
    t.actors[0].first_scene = 70;   // page 1 is scene 70, page 5 would be scene 74
    t.actors[1].first_scene = 255;  // page 1 would be scene 255
    t.scenes[70].alternatives[0] = {5, 7};
    t.scenes[70].positions[0] = {{16, 0}, {16, 0}};
    t.scenes[70].choice_pass_pages[0] = {{{1, 5}}};
    KeyPath keys;
    keys.pick(cells::actors_1_2).pick(cells::continue_story);
    const std::size_t scene_70 = keys.bytes().size() - 1;  // then actor 1 is at scene 74
    keys.press({13});
    const std::size_t scene_74 = scene_70 + 1;
    keys.pick(cells::next_actor).pick(cells::continue_story);
    const std::size_t scene_255 = keys.bytes().size() - 1;
    host.recording = true;
    Game& g = play(t, keys);

    EXPECT_EQ(colour(after_key(scene_70), 40, 20), testing::picture_colour(7));
    EXPECT_EQ(after_key(scene_74), before_key(scene_74));
    EXPECT_EQ(after_key(scene_255), before_key(scene_255));
    EXPECT_EQ(g.story.current_actor, 2);
    EXPECT_EQ(g.story.actors[0].page, 5);
    EXPECT_EQ(g.story.actors[1].page, 1);
    EXPECT_EQ(g.story.chapter, 0);
}

TEST_F(WildStory, PictureNumbersAndImageSetCountsOverTheirWholeRange) {
    // Actor 1 walks through a page per value, each showing picture `value` at (16, 16). The image sets
    // 50-54 hold pictures 1-6 side by side at row 80, with counts from 0 to 255.
    const std::array<std::array<std::uint8_t, 5>, 4> counts = {
        {{0, 1, 4, 5, 6}, {7, 9, 15, 16, 31}, {32, 63, 64, 100, 127}, {128, 200, 253, 254, 255}}};
    constexpr int pages = 64;
    for (int chunk = 0; chunk < 4; ++chunk) {
        Tables t;
        for (int s = 0; s < image_set_count; ++s) {
            ImageSetRecord& set = t.image_sets[std::size_t(s)];
            set.count = counts[std::size_t(chunk)][std::size_t(s)];
            set.pictures = {1, 2, 3, 4, 5, 6};
            for (int i = 0; i < 5; ++i) {
                set.picture_x[std::size_t(i)].set(std::uint16_t(16 + 32 * i));
                set.picture_y[std::size_t(i)].set(80);
            }
        }
        for (int k = 0; k < pages; ++k) {
            SceneRecord& scene = t.scenes[std::size_t(k)];
            scene.alternatives[0] = {5, std::uint8_t(chunk * pages + k)};
            scene.positions[0] = {{16, 0}, {16, 0}};
            scene.choice_pass_pages[0] = {{{1, std::uint8_t(k + 2)}}};
        }
        KeyPath keys;
        keys.pick(cells::actors_1_2).to(cells::continue_story);
        std::vector<std::size_t> enters;
        for (int k = 0; k < pages; ++k) {
            enters.push_back(keys.bytes().size());
            keys.press({13});
        }
        host.recording = true;
        play(t, keys);

        for (int k = 0; k < pages; ++k) {
            const int value = chunk * pages + k;
            const auto& after = after_key(enters[std::size_t(k)]);
            const std::string what = "picture number " + std::to_string(value);
            // Nothing drawn: no picture, a number past the image sets, or picture 1, actor 1's portrait,
            // the picture last drawn (taken to be on the screen already).
            if (value == 0 || value > 54 || value == 1) {
                EXPECT_EQ(after, before_key(enters[std::size_t(k)])) << what;
            } else if (value < 50) {
                EXPECT_EQ(colour(after, 40, 20), testing::picture_colour(value)) << what;
                EXPECT_EQ(colour(after, 40, 84), testing::frame_colour) << what;
            } else {
                const int count = counts[std::size_t(chunk)][std::size_t(value - 50)];
                EXPECT_EQ(colour(after, 40, 20), testing::frame_colour) << what;
                for (int i = 0; i < 5; ++i)
                    EXPECT_EQ(colour(after, 40 + 64 * i, 84),
                              i < count ? testing::picture_colour(i + 1) : testing::frame_colour)
                        << what << ", count " << count << ", place " << i;
            }
        }
    }
}

}  // namespace
}  // namespace morvantis
