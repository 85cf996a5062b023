// The command reader's own commands played headless: save, load, quit and the music toggle.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/headless_story.h"

namespace morvantis::testing {
namespace {

std::vector<std::uint8_t> slot_file(long chapter, long current_actor, const std::vector<long>& set_flags,
                                    const std::vector<Actor>& table) {
    std::vector<std::uint8_t> slot(340, 0);
    for (const long f : set_flags) slot[std::size_t(f)] = 1;
    slot[256] = 1;  // actor_chosen
    slot[257] = std::uint8_t(chapter & 0xFF);
    slot[258] = std::uint8_t(chapter >> 8);
    slot[259] = std::uint8_t(current_actor);
    for (std::size_t i = 0; i < table.size(); ++i) {
        slot[260 + 4 * i] = std::uint8_t(table[i].first_scene);
        slot[261 + 4 * i] = std::uint8_t(table[i].started);
        slot[262 + 4 * i] = std::uint8_t(table[i].page);
    }
    return slot;
}

TEST_F(HeadlessRun, SavesAndLoadsInTheSameChapter) {
    // Saved with actor 1 at page 2 and actor 2 at page 1; actor 2's page then sets flag 1 and moves on.
    Walk w = started();
    play(w, "7 5");
    w.keys("s x 3 z  # save: the x is ignored, 3 names the slot, z answers the done line");
    play(w, "4 5");
    const RunResult before_load = run(w);
    EXPECT_EQ(flags(before_load), Numbers{1});
    const std::vector<std::uint8_t> slot = data.read("qavo3");
    EXPECT_EQ(slot, slot_file(0, 1, {}, chapter0_actors({1, 1, 0, 0, 0, 0}, {2, 1, 0, 0, 0, 0})));

    w.keys("c 3 z  # load slot 3");
    const RunResult loaded = run(w);
    ASSERT_EQ(loaded.exit_status, 0) << loaded.err;
    EXPECT_EQ(actors(loaded), chapter0_actors({1, 1, 0, 0, 0, 0}, {2, 1, 0, 0, 0, 0}));
    EXPECT_EQ(flags(loaded), Numbers{});
    EXPECT_EQ(field(loaded, "current_actor"), 1);
    EXPECT_EQ(field(loaded, "current_page"), 2);
    EXPECT_EQ(field(loaded, "current_scene"), 1);
    EXPECT_EQ(field(loaded, "actor_chosen"), 1);
    EXPECT_EQ(field(loaded, "loaded_chapter_changed"), 0);
    EXPECT_EQ(files(loaded), chapter0_opening + Names({"qavo3", "qavo3"}));

    // The loaded state plays on: actor 1's page 2 waits for flag 1 again (alternative 1, no choices).
    play(w, "5");
    EXPECT_EQ(actors(run(w)), chapter0_actors({1, 1, 0, 0, 0, 0}, {2, 1, 0, 0, 0, 0}));

    // Esc at the slot prompt and a slot never saved (the disk-error prompt takes one key) load nothing.
    Walk nothing = started();
    play(nothing, "7 5");
    nothing.keys("c Esc z c 8 z z");
    const RunResult unchanged = run(nothing);
    EXPECT_EQ(actors(unchanged), chapter0_actors({1, 1, 0, 0, 0, 0}, {2, 1, 0, 0, 0, 0}));
    EXPECT_EQ(files(unchanged), chapter0_opening);
    EXPECT_EQ(end(unchanged), "keys-exhausted");
}

TEST_F(HeadlessRun, LoadsASaveOfAnotherChapter) {
    // A game saved in chapter 2 with actor 1 at page 2 and flags 5 and 9, loaded at the start.
    std::vector<Actor> saved(20, Actor{0, 0, 0});
    saved[0] = {0, 1, 2};
    saved[1] = {2, 0, 0};
    data.write("qavo7", slot_file(2, 1, {5, 9}, saved));
    Walk w = started();
    w.keys("c 7 z");
    RunResult r = run(w);
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(field(r, "chapter"), 2);
    EXPECT_EQ(actors(r), saved);  // the story file's actor block is not used
    EXPECT_EQ(flags(r), (Numbers{5, 9}));
    EXPECT_EQ(field(r, "actor_chosen"), 1);  // as loaded, until the command wait ends
    EXPECT_EQ(field(r, "loaded_chapter_changed"), 1);
    EXPECT_EQ(field(r, "current_page"), 2);
    EXPECT_EQ(field(r, "current_scene"), 1);
    EXPECT_EQ(files(r), chapter0_opening + Names{"qavo7"} + opening_of(2));

    // The Enter that ends the command wait enters the chapter (flags kept, no actor chosen) and is not
    // acted on; continue then does nothing until an actor hotspot is used.
    play(w, "5 5");
    r = run(w);
    EXPECT_EQ(actors(r), saved);
    EXPECT_EQ(flags(r), (Numbers{5, 9}));
    EXPECT_EQ(field(r, "actor_chosen"), 0);
    EXPECT_EQ(field(r, "loaded_chapter_changed"), 0);
    // Hotspot 7 starts only actor 2, a companion, so the current page stays actor 1's; continue then
    // plays its page 2, and the first choice ends chapter 2.
    play(w, "7");
    r = run(w);
    EXPECT_EQ(field(r, "current_actor"), 1);
    EXPECT_EQ(field(r, "current_page"), 2);
    play(w, "5:6");
    r = run(w);
    EXPECT_EQ(field(r, "chapter"), 3);
    EXPECT_EQ(files(r), chapter0_opening + Names{"qavo7"} + opening_of(2) + opening_of(3));

    // A save of chapter 0 loaded in chapter 1 brings back the built-in tables: hotspot 8 starts actors
    // 3 and 4 again (in chapter 1 it starts actor 2 alone).
    Walk round_trip = started();
    play(round_trip, "7");
    round_trip.keys("s 4 z");
    play(round_trip, actors_1_and_2);  // its first hotspot 7 finds both actors started: nothing changes
    play(round_trip, actors_3_and_4);
    play(round_trip, to_actor_1_last_choice);
    play(round_trip, to_actor_2_last_page);
    play(round_trip, "5");
    EXPECT_EQ(field(run(round_trip), "chapter"), 1);
    round_trip.keys("c 4 z");
    r = run(round_trip);
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(field(r, "chapter"), 0);
    EXPECT_EQ(actors(r), chapter0_actors({1, 1, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(field(r, "music", "enabled"), 1);  // chapter 0's opening always plays its tune
    const Names opened = files(r);
    ASSERT_GE(opened.size(), 6u);
    EXPECT_EQ(Names(opened.end() - 6, opened.end()), Names{"qavo4"} + opening_of(0));
    play(round_trip, "8");  // ends the command wait that loaded, and is not acted on
    EXPECT_EQ(actors(run(round_trip)), chapter0_actors({1, 1, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}));
    play(round_trip, "8");
    r = run(round_trip);
    EXPECT_EQ(actors(r), chapter0_actors({1, 1, 1, 1, 0, 0}, {1, 1, 1, 1, 0, 0}));
    EXPECT_EQ(field(r, "current_actor"), 3);
}

TEST_F(HeadlessRun, QuitPromptCancelledAndConfirmed) {
    Walk w = started();
    play(w, "7");  // actor 1's portrait: draw_picture_by_number remembers picture 1
    const RunResult before = run(w);
    EXPECT_EQ(field(before, "last_picture"), 1);

    struct Answer {
        const char* keys;
        bool quits;
    };
    for (const Answer a : {Answer{"Esc n", false}, Answer{"Esc Enter", false}, Answer{"Esc Up", false},
                           Answer{"Esc y", true}, Answer{"Esc Y wait:4 Esc", true}}) {
        SCOPED_TRACE(a.keys);
        Walk answered = w;
        const RunResult r = run(answered.keys(a.keys));
        EXPECT_EQ(r.exit_status, 0) << r.err;
        if (a.quits) {
            EXPECT_EQ(end(r), "quit");
            EXPECT_EQ(field(r, "music", "enabled"), 0);
            EXPECT_EQ(field(r, "pointer", "visible"), 0);
            EXPECT_EQ(field(r, "ticks"), 0);  // what follows a confirmed quit is never read
            // Text mode leaves the planes as they were: the prompt in yellow on text row 0, its "C" in
            // column 13.
            EXPECT_EQ(cell_colours(r, 0, 13), (std::set<int>{0, 14}));
        } else {
            // The picture area is copied back: the screen is as before the prompt, and the next picture
            // is drawn whatever its number. After Esc Up the scan code is read with Esc before it, so
            // the pointer does not move.
            EXPECT_EQ(end(r), "keys-exhausted");
            EXPECT_EQ(r.screen, before.screen);
            EXPECT_EQ(field(r, "last_picture"), 255);
            EXPECT_EQ(field(r, "pointer", "row"), field(before, "pointer", "row"));
        }
    }
}

TEST_F(HeadlessRun, MusicPlaysOverWaitsAndStopsWithF1) {
    // Chapter 0's tune: each note two ticks, 1976, 1760, a rest, 1568, then again from the start.
    TempDir out;
    const RunResult r =
        run(std::string("wait:3 Space wait:16 F1 wait:3 F2 wait:9"), {"--audio-wav", out.file("a.wav")});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    // 31 ticks of 65,536 timer cycles at 48,000 samples a second, 2 bytes each, after the 44-byte header.
    EXPECT_EQ(std::filesystem::file_size(out.file("a.wav")), 44u + 2u * (31ull * 65536u * 48000u / 1193182u));
    std::string expected;
    const char* loop[] = {"1976", "1976", "1760", "1760", "-", "-", "1568", "1568"};
    int tick = 0;
    auto line = [&](const char* what) { expected += std::to_string(++tick) + " " + what + "\n"; };
    for (int i = 0; i < 3; ++i) line("-");           // the title: no tick handler yet
    for (int i = 0; i < 16; ++i) line(loop[i % 8]);  // chapter 0 opens with the music on
    for (int i = 0; i < 3; ++i) line("-");           // F1: off
    for (int i = 0; i < 9; ++i) line(loop[i % 8]);   // F2: on again, from the first byte
    EXPECT_EQ(r.speaker_log, expected);
    EXPECT_EQ(field(r, "ticks"), 31);
    EXPECT_EQ(field(r, "music", "enabled"), 1);
    EXPECT_EQ(field(r, "music", "octave_offset"), 24);
}

}  // namespace
}  // namespace morvantis::testing
