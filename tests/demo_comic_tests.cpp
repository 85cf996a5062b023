// The demo comic of demo/: compiled into a data directory by the authoring kit, checked by it, and
// played by the real program from the title through every chapter to the ending, by the walkthrough
// and by the tour that shows every page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/files/comic_files.h"
#include "game/record/rules.h"
#include "game/record/story_records.h"
#include "support/demo_data.h"
#include "support/headless_run.h"

namespace morvantis::testing {
namespace {

#if defined(MORVANTIS_BINARY) && defined(MORVANTIS_TOOL_BINARY)

TEST(DemoComic, CompilesIntoADataDirectoryThatTheKitFindsComplete) {
    DemoData data;
    ASSERT_EQ(data.built.exit_status, 0) << data.built.output;

    const CommandResult check =
        run_command({MORVANTIS_TOOL_BINARY, "check", data.dir.path().string()}, data.scratch);
    EXPECT_EQ(check.exit_status, 0) << check.output;
}

TEST(DemoComic, BothKeyScriptsPlayEveryChapterInOrderToTheEnding) {
    DemoData data;
    ASSERT_EQ(data.built.exit_status, 0) << data.built.output;

    std::set<std::string> opened;  // every data file either script opened, slots aside
    for (const char* script : {"walkthrough.keys", "tour.keys"}) {
        SCOPED_TRACE(script);
        const std::string keys = read_text_file(demo_game_dir + "/" + script);
        ASSERT_FALSE(keys.empty());
        const RunResult run = run_headless(data.dir, keys);
        EXPECT_EQ(run.exit_status, 0) << run.err;
        const Json state = run.state();
        EXPECT_EQ(state.at("end").get<std::string>(), "ending");

        // Every chapter opening loads the chapter's own messages (after the chapter titles of
        // texte5.bin), and every chapter but 0 its story file.
        std::vector<std::string> chapter_texts;
        std::vector<std::string> story_files;
        for (const std::string& name : state.at("files_opened").get<std::vector<std::string>>()) {
            if (!name.starts_with("qavo")) opened.insert(name);
            if (name.rfind("texte", 0) == 0 && name != "texte5.bin") chapter_texts.push_back(name);
            if (name.rfind("str", 0) == 0) story_files.push_back(name);
        }
        const std::vector<std::string> chapters_in_order{"texte0.bin", "texte1.bin", "texte2.bin",
                                                         "texte3.bin", "texte4.bin", "texte6.bin",
                                                         "texte7.bin", "texte8.bin", "texte9.bin"};
        EXPECT_EQ(chapter_texts, chapters_in_order);
        const std::vector<std::string> stories_in_order{"str1.dat", "str2.dat", "str3.dat", "str4.dat",
                                                        "str6.dat", "str7.dat", "str8.dat", "str9.dat"};
        EXPECT_EQ(story_files, stories_in_order);
    }
    // The comic's files, which its page carries and its id is made of, are the ones the game opens.
    const std::vector<std::string> names = comic_file_names();
    EXPECT_EQ(opened, std::set<std::string>(names.begin(), names.end()));
}

// What one page of a played script showed, for the tests below.
struct Seen {
    int line = 0;
    int chapter = 0;
    std::uint16_t scene = 0;
    std::uint16_t page = 0;
    SceneRecord shown_scene;
    std::vector<std::uint8_t> screen;
};

std::vector<Seen> pages_of(const DemoData& data, const std::string& script, machine::RunEnd& end) {
    std::vector<Seen> seen;
    const PagesRun run = play_pages(
        data.dir.path().string(), read_text_file(demo_game_dir + "/" + script), [&](const Page& page) {
            const Game& g = *page.game;
            Seen s{page.line, g.story.chapter, g.work.current_scene, g.work.current_page, {}, page.screen};
            if (g.work.current_scene < scene_count) s.shown_scene = g.tables.scenes[g.work.current_scene];
            seen.push_back(std::move(s));
        });
    end = run.end;
    return seen;
}

// True when any pixel of text cell (row, column), 16 x 8 screen pixels, is not black.
bool cell_has_ink(const std::vector<std::uint8_t>& screen, int row, int column) {
    for (int y = row * 8; y < row * 8 + 8; ++y)
        for (int x = column * 16; x < column * 16 + 16; ++x)
            if (screen[std::size_t(y) * 640 + std::size_t(x)] != 0) return true;
    return false;
}

bool row_has_ink(const std::vector<std::uint8_t>& screen, int row) {
    for (int column = 10; column <= 38; ++column)
        if (cell_has_ink(screen, row, column)) return true;
    return false;
}

// A page whose only choice has no message is applied at once, so a closing page built that way is
// replaced by the next chapter's opening before anyone sees it. Each episode's last page before the
// next opening must be its closing scene, waiting on a choice message that ends the thread, with its
// text and that choice on the screen. (Chapter 0's closing scene is built into the game and moves on
// at once; it is not looked at.)
TEST(DemoComic, EveryEpisodeKeepsItsClosingPageUntilItsInvitationIsPicked) {
    DemoData data;
    ASSERT_EQ(data.built.exit_status, 0) << data.built.output;
    machine::RunEnd end{};
    const std::vector<Seen> seen = pages_of(data, "walkthrough.keys", end);
    ASSERT_EQ(end, machine::RunEnd::ending);

    int closings = 0;
    for (std::size_t i = 1; i < seen.size(); ++i) {
        const Seen& last = seen[i - 1];
        if (seen[i].chapter == last.chapter || last.chapter == 0 || last.chapter == 9) continue;
        SCOPED_TRACE("walkthrough.keys line " + std::to_string(last.line) + ", chapter " +
                     std::to_string(last.chapter));
        ++closings;
        const SceneRecord& scene = last.shown_scene;
        EXPECT_NE(scene.choice_messages[0], 0) << "the closing choice has no message";
        bool ends_the_thread = false;
        for (const PagePair& pair : scene.choice_pass_pages[0])
            ends_the_thread = ends_the_thread || (pair.actor != 0 && pair.page == page_end_marker);
        EXPECT_TRUE(ends_the_thread);
        EXPECT_TRUE(row_has_ink(last.screen, 18)) << "no closing text";
        EXPECT_TRUE(row_has_ink(last.screen, 22)) << "no invitation to go on";
    }
    EXPECT_EQ(closings, 7);  // chapters 1, 2, 3, 4, 6, 7 and 8
}

// Every scene that holds anything, in every chapter, is the current scene at some page of the tour,
// so the tour can play it.
TEST(DemoComic, TheTourReachesEveryScene) {
    DemoData data;
    ASSERT_EQ(data.built.exit_status, 0) << data.built.output;
    std::map<int, std::set<int>> reached;
    std::map<int, std::set<int>> written;
    std::vector<std::uint8_t> empty(sizeof(SceneRecord), 0);
    const PagesRun run = play_pages(
        data.dir.path().string(), read_text_file(demo_game_dir + "/tour.keys"), [&](const Page& page) {
            const Game& g = *page.game;
            if (g.story.chapter > 9) return;
            std::set<int>& scenes = written[g.story.chapter];
            for (std::size_t i = 0; i < scene_count; ++i) {
                const auto bytes = record_bytes(g.tables.scenes[i]);
                if (!std::equal(bytes.begin(), bytes.end(), empty.begin())) scenes.insert(int(i));
            }
            if (g.work.current_page != 0 && g.work.current_page != page_end_marker)
                reached[g.story.chapter].insert(g.work.current_scene);
        });
    ASSERT_EQ(run.end, machine::RunEnd::ending);
    for (const auto& [chapter, scenes] : written) {
        std::vector<int> missed;
        for (int scene : scenes)
            if (reached[chapter].count(scene) == 0) missed.push_back(scene);
        EXPECT_TRUE(missed.empty()) << "chapter " << chapter << ": " << ::testing::PrintToString(missed);
    }
    EXPECT_EQ(written.size(), 9u);  // chapters 0-4 and 6-9
}

// The epilogue's opening is its only page, and the ending picture then covers its title card: every
// text cell that held ink shows something else.
TEST(DemoComic, TheEpilogueIsOnePageAndTheEndingCoversItsTitleCard) {
    DemoData data;
    ASSERT_EQ(data.built.exit_status, 0) << data.built.output;
    machine::RunEnd end{};
    const std::vector<Seen> seen = pages_of(data, "walkthrough.keys", end);
    ASSERT_EQ(end, machine::RunEnd::ending);
    ASSERT_GE(seen.size(), 2u);

    std::vector<const Seen*> epilogue;
    for (const Seen& s : seen)
        if (s.chapter == 9) epilogue.push_back(&s);
    ASSERT_FALSE(epilogue.empty());
    EXPECT_EQ(epilogue.back(), &seen[seen.size() - 2]) << "the ending follows the epilogue's page";
    const Seen& card = *epilogue.back();
    const Seen& ending = seen.back();
    int inked = 0;
    for (int row = 18; row <= 23; ++row) {
        for (int column = 10; column <= 38; ++column) {
            if (!cell_has_ink(card.screen, row, column)) continue;
            ++inked;
            bool same = true;
            for (int y = row * 8; y < row * 8 + 8 && same; ++y)
                for (int x = column * 16; x < column * 16 + 16 && same; ++x)
                    same = card.screen[std::size_t(y) * 640 + std::size_t(x)] ==
                           ending.screen[std::size_t(y) * 640 + std::size_t(x)];
            EXPECT_FALSE(same) << "text row " << row << ", column " << column << " is left over";
        }
    }
    EXPECT_GT(inked, 40);  // the title card has text to cover
}

TEST(DemoComic, TheExplorersWalkthroughAndTourPlayToTheEnding) {
    DemoData data;
    ASSERT_EQ(data.built.exit_status, 0) << data.built.output;
    const std::string walkthrough = data.scratch.file("walkthrough.keys");
    const std::string tour = data.scratch.file("tour.keys");
    const std::string json = data.scratch.file("explore.json");
    const CommandResult explored = run_command({MORVANTIS_TOOL_BINARY, "explore", data.dir.path().string(),
                                                "--walkthrough", walkthrough, "--tour", tour, "--json", json},
                                               data.scratch);
    ASSERT_NE(explored.exit_status, 2) << explored.output;
    EXPECT_NE(explored.output.find("note: chapter 9: its story is never played"), std::string::npos)
        << explored.output;
    EXPECT_NE(read_text_file(json).find("\"chapters\""), std::string::npos);

    // One search thread finds what all of them found, word for word but the time and the files' names.
    const auto without_time = [](std::string text) {
        text = text.substr(0, text.find("\nwrote "));
        for (const std::string key : {" transitions, ", "\"seconds\": "}) {
            const std::size_t at = text.rfind(key);
            if (at != std::string::npos)
                text.erase(at + key.size(), text.find_first_of("\n", at) - at - key.size());
        }
        return text;
    };
    const std::string one = data.scratch.file("one");
    const CommandResult alone =
        run_command({MORVANTIS_TOOL_BINARY, "explore", data.dir.path().string(), "--walkthrough",
                     one + ".walk", "--tour", one + ".tour", "--json", one + ".json", "--jobs", "1"},
                    data.scratch);
    EXPECT_EQ(without_time(alone.output), without_time(explored.output));
    EXPECT_EQ(read_text_file(one + ".walk"), read_text_file(walkthrough));
    EXPECT_EQ(read_text_file(one + ".tour"), read_text_file(tour));
    EXPECT_EQ(without_time(read_text_file(one + ".json")), without_time(read_text_file(json)));

    std::size_t walkthrough_waits = 0;
    for (const std::string& keys : {walkthrough, tour}) {
        const std::string script = read_text_file(keys);
        ASSERT_FALSE(script.empty()) << keys;
        const RunResult run = run_headless(data.dir, script);
        EXPECT_EQ(run.exit_status, 0) << keys << "\n" << run.err;
        EXPECT_EQ(run.state().at("end").get<std::string>(), "ending") << keys;
        std::size_t picks = 0;
        for (std::size_t at = script.find("Enter"); at != std::string::npos;
             at = script.find("Enter", at + 1))
            ++picks;
        if (keys == walkthrough)
            walkthrough_waits = picks;
        else
            EXPECT_GT(picks, walkthrough_waits) << "the tour shows more than the shortest way";
    }
    // The explorer's way is no longer than the one written by hand.
    const std::string by_hand = read_text_file(demo_game_dir + "/walkthrough.keys");
    std::size_t hand_picks = 0;
    for (std::size_t at = by_hand.find("Enter"); at != std::string::npos; at = by_hand.find("Enter", at + 1))
        ++hand_picks;
    EXPECT_LE(walkthrough_waits, hand_picks);
}

#endif

}  // namespace
}  // namespace morvantis::testing
