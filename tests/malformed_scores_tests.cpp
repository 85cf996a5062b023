// Scores that do not keep the format, loaded from a file and played for many ticks: without a note or
// a pause, without an end marker, with octave codes past the table, longer than the buffer. Every
// tick ends, reads only the bytes that arrived and sounds only divisors of the note table.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/record/game.h"
#include "game/sound/music_player.h"
#include "kit/data_file_writers.h"
#include "support/malformed_files.h"
#include "support/test_rig.h"

namespace morvantis {
namespace {

using kit::Bytes;

TEST(MalformedScores, EveryTickEndsInsideTheScoreAndSoundsOnlyTheNoteTable) {
    struct Case {
        const char* what;
        Bytes events;
        bool silent;
    };
    Bytes long_score;
    for (std::size_t i = 0; i < 6000; ++i) long_score.push_back(std::uint8_t(0xC1 + i % 15));
    const Case cases[] = {
        {"no note or pause, no end marker", Bytes{0x10, 0xA3, 0x82}, true},
        {"no note or pause, with an end marker", Bytes{0x10, 0xA3, 0x82, 0xFF}, true},
        {"only end markers", Bytes(100, 0xFF), true},
        {"a bufferful of settings and nothing else", Bytes(music_score_size, 0x9F), true},
        {"notes without an end marker", Bytes{0x02, 0xA5, 0xC3, 0xCC, 0xC0}, false},
        {"octave codes 9 to 31 before the highest note", Bytes{0x89, 0xCF, 0x90, 0xDF, 0x9F, 0xCF, 0xFF},
         false},
        {"the highest octave and the highest note", Bytes{0x81, 0xCF, 0xDF, 0xFF}, false},
        {"longer than the buffer", long_score, false},
        {"an empty file", Bytes{}, true},
    };
    const auto in_table = [](std::uint32_t divisor) {
        return std::find(note_divisors.begin(), note_divisors.begin() + 63, divisor) !=
               note_divisors.begin() + 63;
    };
    for (const Case& c : cases) {
        testing::TestRig rig;
        Game& g = *rig.game;
        testing::write_new_file(rig.data, "music0.bin",
                                c.events.empty() ? Bytes{} : kit::score_file(c.events));
        music_init(g);
        music_load(g);
        music_on(g);
        int sounding = 0;
        for (int tick = 0; tick < 400; ++tick) {
            rig.machine.timer.tick();
            const std::uint32_t divisor = rig.machine.speaker.sounding_divisor();
            if (divisor != 0) {
                ++sounding;
                EXPECT_TRUE(in_table(divisor)) << c.what << ": divisor " << divisor;
            }
            ASSERT_LE(g.music.position, g.music.score_length) << c.what;
        }
        EXPECT_LE(g.music.score_length, music_score_size) << c.what;
        EXPECT_EQ(sounding == 0, c.silent) << c.what;
        music_shutdown(g);
        EXPECT_EQ(rig.machine.speaker.sounding_divisor(), 0u) << c.what;
    }
}

}  // namespace
}  // namespace morvantis
