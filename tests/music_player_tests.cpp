#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "game/files/data_files.h"
#include "game/sound/music_player.h"
#include "kit/data_file_writers.h"
#include "machine/program_end.h"
#include "support/test_rig.h"

namespace morvantis {
namespace {

using kit::Bytes;
using Log = std::vector<std::uint32_t>;  // the divisor sounding after each tick, 0 = silent

// Divisors named by the note they give (index in the note table, top row first).
constexpr std::uint32_t b8 = 7902;  // note 1 at octave offset 0
constexpr std::uint32_t a_sharp8 = 7458;
constexpr std::uint32_t b6 = 1976;  // note 1 at octave offset 24
constexpr std::uint32_t a_sharp6 = 1865;

// A game with the player installed and a score of the test's own as the current chapter's tune.
struct Player {
    Player() { music_init(game()); }

    Game& game() { return *rig.game; }
    MusicPlayer& music() { return rig.game->music; }
    std::uint32_t sounding() const { return rig.machine.speaker.sounding_divisor(); }

    void load(const Bytes& events) {
        const std::string name = chapter_file_name(game(), "music0.bin").c_str();
        rig.data.write(name, kit::score_file(events));
        music_load(game());
    }
    Log play(int ticks) {
        Log log;
        for (int i = 0; i < ticks; ++i) {
            rig.machine.timer.tick();
            log.push_back(sounding());
        }
        return log;
    }

    testing::TestRig rig;
};

Log repeat(std::uint32_t divisor, int ticks) {
    return Log(std::size_t(ticks), divisor);
}
Log operator+(Log a, const Log& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(MusicPlayer, NoteTableFollowsTheEqualTemperedScaleFromB8Down) {
    ASSERT_EQ(note_divisors.size(), 96u);
    for (std::size_t i = 0; i < note_divisors.size(); ++i) {
        // Entry i is the note 95 - i semitones above C1; A4 (440 Hz) is entry 50.
        const double hertz = 440.0 * std::pow(2.0, (50.0 - double(i)) / 12.0);
        EXPECT_NEAR(note_divisors[i], hertz, 1.0) << "entry " << i;
    }
    // The table's own roundings, which no single formula gives.
    EXPECT_EQ(note_divisors[3], 6644);
    EXPECT_EQ(note_divisors[9], 4699);
}

TEST(MusicPlayer, SpeakerPortsKeepTheOtherBitsOfPort61) {
    testing::TestRig rig;
    rig.machine.out(machine::port_speaker_control, 0x4C);
    speaker_tone(rig.machine, 0x1234);
    EXPECT_EQ(rig.machine.in(machine::port_speaker_control), 0x4F);
    // Channel 2, low byte then high byte, square wave, binary count.
    EXPECT_EQ(rig.machine.speaker.channel2_control(), 0xB6);
    EXPECT_EQ(rig.machine.speaker.sounding_divisor(), 0x1234u);
    speaker_silence(rig.machine);
    EXPECT_EQ(rig.machine.in(machine::port_speaker_control), 0x4C);
    EXPECT_EQ(rig.machine.speaker.sounding_divisor(), 0u);
}

TEST(MusicPlayer, ScoreSetupAndFirstNoteAllSoundInTheFirstTickAfterOn) {
    Player p;
    p.load({0x10, 0xA2, 0x88, 0xC1, 0xFF});  // length 16, tempo 2, octave code 8 (offset 12), note 1
    EXPECT_EQ(p.play(3), repeat(0, 3)) << "the player is off until switched on";
    music_on(p.game());
    EXPECT_EQ(p.play(1), Log{3951});  // B7
}

TEST(MusicPlayer, NoteLastsOneTickMoreThanItsProductInFortieths) {
    struct Case {
        std::uint8_t length, tempo;
        int ticks;
    };
    const Case cases[] = {{0, 0, 1},  {9, 0, 1},  {0, 31, 1}, {1, 1, 2},  {40, 1, 2},    {8, 5, 2},
                          {41, 1, 3}, {20, 4, 3}, {80, 1, 3}, {81, 1, 4}, {127, 31, 100}};
    for (const Case& c : cases) {
        Player p;
        // Two notes, then the end marker: the tune loops with no gap between its last and first note.
        p.load({c.length, std::uint8_t(0xA0 | c.tempo), 0xC1, 0xC2, 0xFF});
        music_on(p.game());
        const Log expected = repeat(b8, c.ticks) + repeat(a_sharp8, c.ticks) + repeat(b8, c.ticks);
        EXPECT_EQ(p.play(3 * c.ticks), expected) << "length " << int(c.length) << " tempo " << int(c.tempo);
    }
}

TEST(MusicPlayer, RestsLastAsLongAsNotesAndPausesUntilTheNextTick) {
    Player p;
    p.load({0x00, 0xA0,              // product 0: one tick per note
            0xC1, 0xC0, 0xD0,        // a note, two rests (bit 4 is ignored)
            0xE0, 0xFE,              // two pauses
            0xD2,                    // note 2, bit 4 ignored
            0x01, 0xA1, 0xC0, 0xC1,  // product 1: a two-tick rest, a two-tick note
            0xFF});
    music_on(p.game());
    const Log one_pass = Log{b8, 0, 0, 0, 0, a_sharp8} + repeat(0, 2) + repeat(b8, 2);
    EXPECT_EQ(p.play(20), one_pass + one_pass);
}

TEST(MusicPlayer, OctaveCodesChooseTheOffsetAndCodesBeyondTheTableGiveNone) {
    struct Case {
        std::uint8_t code;
        std::uint32_t note15;  // divisor of note 15 (0xCF) at that code's offset
    };
    // Note 15 at offsets 0, 12, 24, 36, 48 is A8, A7, A6, A5, A4.
    const Case cases[] = {{0, 3520}, {1, 220},  {2, 440},  {3, 3520}, {4, 880},   {5, 3520},
                          {6, 3520}, {7, 3520}, {8, 1760}, {9, 3520}, {17, 3520}, {31, 3520}};
    for (const Case& c : cases) {
        Player p;
        // Offset 48 first, so a code that leaves the offset alone is seen.
        p.load({0x81, 0xCF, std::uint8_t(0x80 | c.code), 0xCF, 0xFF});
        music_on(p.game());
        EXPECT_EQ(p.play(2), (Log{220, c.note15})) << "octave code " << int(c.code);
    }
}

TEST(MusicPlayer, OffSilencesAtOnceAndOnReplaysFromTheFirstByteWithTheSettingsLeft) {
    Player p;
    // The first note comes before any setting: length and tempo 0, offset 0 -> one tick of B8.
    p.load({0xC1, 0x10, 0xA5, 0x84, 0xC2, 0xFF});  // then product 80 (3 ticks) at offset 24
    music_on(p.game());
    EXPECT_EQ(p.play(3), (Log{b8, a_sharp6, a_sharp6}));

    music_off(p.game());
    EXPECT_EQ(p.sounding(), 0u) << "silent without waiting for a tick";
    EXPECT_EQ(p.music().position, 0);
    EXPECT_EQ(p.music().countdown, 1);
    EXPECT_EQ(p.play(4), repeat(0, 4));

    music_on(p.game());
    music_on(p.game());  // a second on changes nothing
    // The first note now plays with the length, tempo and octave the last pass left.
    EXPECT_EQ(p.play(9), repeat(b6, 3) + repeat(a_sharp6, 3) + repeat(b6, 3));
}

TEST(MusicPlayer, ShorterScoreNeverPlaysTheTailOfTheLongerOne) {
    const Bytes longer = {0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xFF};
    // With and without its own end marker: the end of the bytes read ends the score as 0xFF does.
    for (const Bytes& shorter : {Bytes{0x00, 0xA0, 0xC3, 0xFF}, Bytes{0x00, 0xA0, 0xC3}}) {
        Player p;
        p.game().story.chapter = 4;
        p.load(longer);
        music_on(p.game());
        EXPECT_EQ(p.play(7), (Log{7902, 7458, 7040, 6644, 6271, 5919, 7902}));

        music_off(p.game());
        p.load(shorter);
        EXPECT_EQ(p.game().machine.dos.files_opened().back(), "music4.bin");
        EXPECT_EQ(p.music().score_length, shorter.size());
        // The 5 header bytes land at the start and the events over them; past both, the old bytes stay.
        EXPECT_EQ(p.music().score[5], 0xC6);
        music_on(p.game());
        EXPECT_EQ(p.play(4), repeat(7040, 4)) << "score of " << shorter.size() << " bytes";
    }
}

TEST(MusicPlayer, OnlyTheFirstBufferfulOfEventsIsRead) {
    Player p;
    Bytes events(music_score_size, 0x00);
    events.push_back(0xC1);  // past the buffer: never read
    p.load(events);
    EXPECT_EQ(p.music().score_length, music_score_size);
    music_on(p.game());
    EXPECT_EQ(p.play(3), repeat(0, 3));
}

TEST(MusicPlayer, ScoreWithoutNoteOrPauseKeepsEveryTickBoundedAndInsideTheScore) {
    struct Case {
        const char* what;
        Bytes events;
    };
    const Case cases[] = {
        {"a bufferful of length events, no end marker", Bytes(music_score_size, 0x10)},
        {"settings and an end marker", Bytes{0x10, 0xA3, 0x82, 0xFF}},
        {"no events at all", Bytes{}},
    };
    for (const Case& c : cases) {
        Player p;
        p.load(c.events);
        music_on(p.game());
        for (int tick = 0; tick < 5; ++tick) {
            p.play(1);  // returns: the handler does not loop for ever
            EXPECT_EQ(p.sounding(), 0u) << c.what;
            EXPECT_LE(p.music().position, p.music().score_length) << c.what;
        }
    }
}

TEST(MusicPlayer, NoteBehindABufferfulOfSettingsStillSoundsEveryTick) {
    // The most events a playable score can put between two notes: everything else in the buffer,
    // closed by an end marker or by the end of the bytes read.
    Bytes marked(music_score_size - 1, 0x00);
    marked.front() = 0xC1;
    marked.push_back(0xFF);
    Bytes unmarked(music_score_size, 0x00);
    unmarked.front() = 0xC1;
    for (const Bytes& events : {marked, unmarked}) {
        Player p;
        p.load(events);
        music_on(p.game());
        EXPECT_EQ(p.play(3), repeat(b8, 3));
    }
}

struct TickCounter {
    int ticks = 0;
    static void handler(void* context) { ++static_cast<TickCounter*>(context)->ticks; }
};

TEST(MusicPlayer, InstallTakesOverTheTickAndShutdownGivesItBack) {
    testing::TestRig rig;
    Game& g = *rig.game;
    TickCounter before;
    const machine::TickVector previous{&TickCounter::handler, &before};
    rig.machine.timer.set_user_tick_vector(previous);

    music_shutdown(g);  // before the player is installed: nothing happens
    rig.machine.timer.tick();
    EXPECT_EQ(before.ticks, 1);
    EXPECT_EQ(rig.machine.speaker.sounding_divisor(), 0u);
    EXPECT_EQ(rig.machine.timer.get_user_tick_vector(), previous);

    const std::uint32_t free_before = rig.machine.dos.free_memory();
    music_init(g);
    EXPECT_EQ(free_before - rig.machine.dos.free_memory(), music_score_size);
    EXPECT_EQ(g.music.previous_tick_handler, previous);
    rig.data.write("music0.bin", kit::score_file({0x7F, 0xBF, 0xC1, 0xFF}));  // one long note
    music_load(g);
    music_on(g);
    rig.machine.timer.tick();
    EXPECT_EQ(rig.machine.speaker.sounding_divisor(), b8);
    EXPECT_EQ(before.ticks, 1) << "the player does not pass the tick on";

    music_shutdown(g);
    EXPECT_EQ(rig.machine.speaker.sounding_divisor(), 0u);
    EXPECT_EQ(g.music.enabled, 0);
    EXPECT_EQ(rig.machine.timer.get_user_tick_vector(), previous);
    for (int i = 0; i < 3; ++i) rig.machine.timer.tick();
    EXPECT_EQ(before.ticks, 4);
    EXPECT_EQ(rig.machine.speaker.sounding_divisor(), 0u);

    music_shutdown(g);  // a second shutdown changes nothing
    EXPECT_EQ(rig.machine.timer.get_user_tick_vector(), previous);
}

TEST(MusicPlayer, InitWithoutMemoryForTheScoreIsFatalAndInstallsNothing) {
    testing::TestRig rig(std::uint32_t(music_score_size) - 16);
    const auto end = rig.run([](Game& g) { music_init(g); });
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->end, machine::RunEnd::fatal);
    EXPECT_EQ(rig.console, "<0008>\r\nerreur d'allocation memoire\r\n\a");
    EXPECT_EQ(rig.machine.timer.get_user_tick_vector(), machine::TickVector{});
}

TEST(MusicPlayer, BarePlayerPlaysTheScoreItsCallerFilled) {
    testing::TestRig rig;
    MusicPlayer player;
    const Bytes events = {0x00, 0xA0, 0xC1, 0xC2, 0xFF};
    std::copy(events.begin(), events.end(), player.score.begin());
    player.score_length = std::uint16_t(events.size());
    music_install(player, rig.machine);
    rig.machine.timer.tick();
    EXPECT_EQ(rig.machine.speaker.sounding_divisor(), 0u) << "installed off";
    player.enabled = 1;
    Log log;
    for (int i = 0; i < 4; ++i) {
        rig.machine.timer.tick();
        log.push_back(rig.machine.speaker.sounding_divisor());
    }
    EXPECT_EQ(log, (Log{b8, a_sharp8, b8, a_sharp8}));
}

}  // namespace
}  // namespace morvantis
